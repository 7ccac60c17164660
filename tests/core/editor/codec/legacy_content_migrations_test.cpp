#include "codec_test_support.h"

#include "core/editor/codec/legacy_content_migrations.h"
#include "core/editor/codec/local_image_import.h"
#include "core/editor/codec/markdown_reader.h"
#include "core/editor/text_style_attributions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zn;
using namespace zn::codec_test;

namespace {

QStringList formulasOf(const AttributedText& t)
{
    QStringList out;
    for (const auto& s : t.spans().spans())
        if (auto m = dynamic_cast<const KxMathInlineAttribution*>(s.attribution.get()))
            out << QStringLiteral("%1:%2").arg(s.start).arg(m->latex());
    return out;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(LegacyContent, DollarFormulas)
{
    struct Case {
        const char* text;
        const char* expected;
        QStringList formulas;
    };
    const Case cases[] = {
        {"a $x^2$ and $y$ b", "a \uFFFC and \uFFFC b", {"2:x^2", "8:y"}},
        {"costs $5", "costs $5", {}},
        {"$$x$$ then $y$", "$$x$$ then $y$", {}},
        {"from $5 to $10", "from \uFFFC10", {"5:5 to "}},
        {"\\$5 and $z$", "\\$5 and \uFFFC", {"8:z"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto t = normalizeLegacyInlineMathDollarInAttributedText(AttributedText(QString::fromUtf8(c.text)));
        EXPECT_EQ(t.toPlainText(), QString::fromUtf8(c.expected));
        EXPECT_EQ(formulasOf(t), c.formulas);
    }
    // Bold over "$x^2$" lands on the placeholder alone; a task keeps id, flag and indent.
    const auto bold = normalizeLegacyInlineMathDollarInAttributedText(styled(QStringLiteral("a $x^2$ b"), {{named("bold"), 2, 6}}));
    EXPECT_TRUE(bold.hasAttributionAt(2, named("bold")));
    EXPECT_FALSE(bold.hasAttributionAt(3, named("bold")));
    const std::vector<NodePtr> nodes{std::make_shared<TaskNode>("t", AttributedText(QStringLiteral("$a$")), true, 2),
                                     para("c", QStringLiteral("$a$"), blockType("code_block"))};
    const auto out = normalizeLegacyInlineMathDollarInNodes(nodes);
    auto task = std::dynamic_pointer_cast<const TaskNode>(out[0]);
    ASSERT_TRUE(task);
    EXPECT_TRUE(task->isComplete());
    EXPECT_EQ(task->indent(), 2);
    EXPECT_EQ(task->text().toPlainText(), QStringLiteral("\uFFFC"));
    EXPECT_EQ(out[1], nodes[1]);
}

TEST(LegacyContent, WikiLinkRepair)
{
    AttributedText t(QStringLiteral("Alpha beta shown"));
    t.addAttribution(std::make_shared<const WikiLinkAttribution>(QStringLiteral("Alpha")), 0, 9);
    t.addAttribution(std::make_shared<const WikiLinkAttribution>(QStringLiteral("Note")), 11, 15);
    t.addAttribution(named("bold"), 11, 15);
    const auto r = repairWikiLinkAttributions(t);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->toPlainText(), t.toPlainText());
    EXPECT_TRUE(r->hasAttributionAt(4, std::make_shared<const WikiLinkAttribution>(QStringLiteral("Alpha"))));
    EXPECT_FALSE(r->hasAttributionAt(5, std::make_shared<const WikiLinkAttribution>(QStringLiteral("Alpha"))));
    EXPECT_FALSE(r->hasAttributionAt(12, std::make_shared<const WikiLinkAttribution>(QStringLiteral("Note"))));
    EXPECT_TRUE(r->hasAttributionAt(12, named("bold")));

    AttributedText exact(QStringLiteral("Alpha"));
    exact.addAttribution(std::make_shared<const WikiLinkAttribution>(QStringLiteral("Alpha")), 0, 4);
    EXPECT_FALSE(repairWikiLinkAttributions(exact));
}

TEST(LegacyContent, ImageAddresses)
{
    EXPECT_EQ(tryLocalFilePathFromImageUrl(QStringLiteral("/pics/a%20b.png")), QStringLiteral("/pics/a b.png"));
    EXPECT_EQ(tryLocalFilePathFromImageUrl(QStringLiteral("file:///pics/a.png")), QStringLiteral("/pics/a.png"));
    for (const char* none : {"att://x", "attachment://x", "https://e.org/a.png", "data:image/png;base64,AA", "ftp://h/a",
                             "pics/a.png", "   "})
        EXPECT_FALSE(tryLocalFilePathFromImageUrl(QString::fromLatin1(none))) << none;
    EXPECT_EQ(coerceToAttachmentUrl(QStringLiteral("![](att://r1) ")), QStringLiteral("att://r1"));
    EXPECT_EQ(coerceToAttachmentUrl(QStringLiteral("attachment://r2")), QStringLiteral("attachment://r2"));
    EXPECT_FALSE(coerceToAttachmentUrl(QStringLiteral("nothing here")));
    EXPECT_EQ(resourceIdFromAttachmentUrl(QStringLiteral("att://r%201")), QStringLiteral("r 1"));
}

// A note naming local files (a key, an image) opens without copying anything; only real
// images are offered for an explicit import, and never for content from outside.
TEST(LegacyContent, LocalFilesAreNeverTakenAtLoad)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString key = dir.filePath(QStringLiteral("id_ed25519"));
    const QString png = dir.filePath(QStringLiteral("pic.png"));
    writeFile(key, "-----BEGIN OPENSSH PRIVATE KEY-----\nsecret\n");
    writeFile(png, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    const QString fakePng = dir.filePath(QStringLiteral("key.png"));
    writeFile(fakePng, "-----BEGIN OPENSSH PRIVATE KEY-----\n");
    ASSERT_TRUE(QFile::link(png, dir.filePath(QStringLiteral("link.png"))));
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::System);

    const QString markdown = QStringLiteral("![](%1)\n![](file://%2)\n![](%3)\n![](%4)")
                                 .arg(key, png, fakePng, dir.filePath(QStringLiteral("link.png")));
    const auto nodes = MarkdownReader::read(markdown);
    MutableDocument doc(nodes);
    ASSERT_EQ(doc.nodeCount(), 4);
    EXPECT_EQ(doc.nodeAs<ImageNode>(nodes[0]->id())->imageUrl(), key); // kept as written, nothing read
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System), before);

    EXPECT_TRUE(findLocalImageCandidates(doc, ContentOrigin::outside).empty());
    const auto candidates = findLocalImageCandidates(doc, ContentOrigin::local);
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].path, png);

    DocumentComposer composer;
    Editor editor(doc, composer);
    EXPECT_FALSE(replaceImageWithAttachment(editor, candidates[0].nodeId, QStringLiteral("no address")));
    ASSERT_TRUE(replaceImageWithAttachment(editor, candidates[0].nodeId, QStringLiteral("![](att://r1)")));
    const auto replaced = doc.nodeAs<ImageNode>(candidates[0].nodeId);
    EXPECT_EQ(replaced->imageUrl(), QStringLiteral("att://r1"));
    EXPECT_EQ(replaced->metadata().string(QStringLiteral("resource_id")), QStringLiteral("r1"));
}

TEST(LegacyContent, LinkTextBecomesLinks)
{
    struct Case {
        const char* text;
        const char* expected;
        const char* spans; // the span maps as JSON
    };
    const Case cases[] = {
        {"[[Note|shown]] text", "shown text", R"([{"kind":"wiki","start":0,"end":4,"data":{"target":"Note"}}])"},
        {"[[ Note ]]", " Note ", R"([{"kind":"wiki","start":0,"end":5,"data":{"target":"Note"}}])"},
        {"[[ ]]", " ", "[]"},
        {"[](u)", "[](u)", "[]"},
        {"[site](docs/a_(b))", "site", R"j([{"kind":"link","start":0,"end":3,"data":{"url":"docs/a_(b)"}}])j"},
        {"![alt](pic.png) and [x](u)", "![alt](pic.png) and x", R"([{"kind":"link","start":20,"end":20,"data":{"url":"u"}}])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto r = legacyLinksToNativeTextAndSpans(QString::fromUtf8(c.text));
        EXPECT_EQ(r.text, QString::fromUtf8(c.expected));
        EXPECT_EQ(r.spans.dump(), OrderedJson::parse(c.spans).dump());
    }
    const QString img = QStringLiteral("![alt](pic.png) and [x](u)");
    EXPECT_EQ(mapLegacyLinkCaretOffsetToVisibleOffset(img, int(img.size()), 21), 21);
    EXPECT_EQ(mapLegacyLinkCaretOffsetToVisibleOffset(QStringLiteral("see [x](u)"), 10, 5), 5);
    EXPECT_EQ(mapLegacyLinkCaretOffsetToVisibleOffset(QStringLiteral("see [x](u)"), 6, 5), 5);

    const auto converted = normalizeLegacyLinksInParagraph(ParagraphNode("p", AttributedText(QStringLiteral("go [there](https://e.org) now"))));
    ASSERT_TRUE(converted);
    const auto& t = dynamic_cast<const TextNode&>(**converted).text();
    EXPECT_EQ(t.toPlainText(), QStringLiteral("go there now"));
    EXPECT_TRUE(t.hasAttributionAt(3, std::make_shared<const LinkAttribution>(QStringLiteral("https://e.org"))));
    AttributedText heading(QStringLiteral("[a](b)"));
    heading.addAttribution(named("h2_body"), 0, 5);
    EXPECT_FALSE(normalizeLegacyLinksInParagraph(ParagraphNode("h", heading)));
}
