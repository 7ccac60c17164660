#include "core/editor/editor.h"
#include "core/editor/kx_table_node.h"
#include "core/editor/table/table_clipboard.h"
#include "core/editor/table/table_edit_host.h"
#include "core/editor/table/table_requests.h"

#include <gtest/gtest.h>

namespace zn {
namespace {

std::shared_ptr<KXTableNode> clipTable(const std::vector<std::vector<QString>>& texts)
{
    KXTableNode::Grid grid;
    for (const auto& row : texts) {
        grid.emplace_back();
        for (const auto& t : row)
            grid.back().emplace_back(t);
    }
    return std::make_shared<KXTableNode>(std::move(grid), QStringLiteral("t"));
}

std::vector<std::vector<QString>> clipTexts(const KXTableNode& t)
{
    std::vector<std::vector<QString>> out;
    for (const auto& row : t.cells()) {
        out.emplace_back();
        for (const auto& c : row)
            out.back().push_back(c.toPlainText());
    }
    return out;
}

TEST(TableClipboard, CopiesARangeAsTabSeparatedText)
{
    const auto t = clipTable({{"a", "b", "x"}, {"c", "", "y"}, {"=1+1", "z", ""}});
    EXPECT_EQ(tableClipboardText(*t, 0, 0, 1, 1), QStringLiteral("a\tb\nc\t"));
    EXPECT_EQ(tableClipboardText(*t, 2, 1, 1, 0), QStringLiteral("c\t\n=1+1\tz"));
    EXPECT_EQ(tableClipboardText(*t, 0, 2, 0, 2), QStringLiteral("x"));
    // The node's own plain-text copy is the whole table.
    EXPECT_EQ(t->copyContent({}, {}), QStringLiteral("a\tb\tx\nc\t\ty\n=1+1\tz\t"));
}

TEST(TableClipboard, ReadsClipboardText)
{
    using Rows = std::vector<QStringList>;
    EXPECT_EQ(parseTableClipboardText(QStringLiteral("1\r\n2\r3\n\n")), (Rows{{"1"}, {"2"}, {"3"}}));
    EXPECT_EQ(parseTableClipboardText(QStringLiteral("a\\tb")), (Rows{{"a", "b"}}));
    EXPECT_EQ(parseTableClipboardText(QStringLiteral("a\t\\tb")), (Rows{{"a", "\\tb"}}));
    EXPECT_EQ(parseTableClipboardText(QStringLiteral("a\\nb")), (Rows{{"a"}, {"b"}}));
    EXPECT_TRUE(parseTableClipboardText(QStringLiteral("\n\r\n")).empty());
}

TEST(TableClipboard, PasteGrowsTheTableAndIsOneUndoStep)
{
    MutableDocument document({clipTable({{"h", "k"}, {"x", "keep"}})});
    DocumentComposer composer;
    Editor editor(document, composer);
    editor.addRequestHandler(kxTableRequestHandler, true);
    QStringList snapshots;
    TableEditHost host(editor, {.recordSnapshot = [&snapshots](const QString& r) { snapshots << r; }});
    const auto texts = [&document] { return clipTexts(*document.nodeAs<KXTableNode>(QStringLiteral("t"))); };

    ASSERT_TRUE(pasteIntoTable(host, QStringLiteral("t"), 1, 0, QStringLiteral("1\n2\n3\n\n")));
    EXPECT_EQ(texts(), (std::vector<std::vector<QString>>{{"h", "k"}, {"1", "keep"}, {"2", ""}, {"3", ""}}));
    ASSERT_TRUE(pasteIntoTable(host, QStringLiteral("t"), 0, 1, QStringLiteral("a\tb\nc")));
    EXPECT_EQ(texts()[0], (std::vector<QString>{"h", "a", "b"}));
    EXPECT_EQ(texts()[1], (std::vector<QString>{"1", "c", ""}));
    EXPECT_EQ(snapshots, (QStringList{"tablePaste", "tablePaste"}));
    EXPECT_FALSE(pasteIntoTable(host, QStringLiteral("t"), 0, 0, QStringLiteral("\n\n")));
    EXPECT_EQ(snapshots.size(), 2);
}

} // namespace
} // namespace zn
