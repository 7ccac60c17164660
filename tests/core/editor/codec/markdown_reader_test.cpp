#include "codec_test_support.h"
#include "gfm_structure.h"

#include "core/editor/codec/draft_reader.h"
#include "core/editor/codec/draft_writer.h"
#include "core/editor/codec/legacy_list_prefixes.h"
#include "core/editor/codec/markdown_exporter.h"
#include "core/editor/codec/markdown_reader.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace zn;
using namespace zn::codec_test;

namespace {

const QString kReaderZwsp = QString(QChar(0x200B));

// Reads with ids "n0", "n1", ... so two reads of the same structure give the same ids.
struct Read {
    std::vector<NodePtr> nodes;
    ListTaskRegistries registries;
};
Read readMd(const QString& markdown)
{
    Read r;
    int seq = 0;
    MarkdownReadOptions options;
    options.newNodeId = [&seq] { return QStringLiteral("n%1").arg(seq++); };
    options.registries = &r.registries;
    r.nodes = MarkdownReader::read(markdown, options);
    return r;
}

QString exported(const Read& r)
{
    QList<NodePtr> list(r.nodes.begin(), r.nodes.end());
    return exportMarkdown(list, r.registries);
}

// Everything the draft keeps of a node (kind, id, text, spans, metadata), as JSON text;
// tables add their cells, which the draft block also holds.
std::string fingerprint(const DocumentNode& n, const ListTaskRegistries& registries)
{
    const auto block = DraftWriter::serializeNodeToBlock(n, registries);
    return n.nodeType().toStdString() + " " + (block ? block->dump() : std::string("-"));
}

void expectSameDocument(const Read& a, const Read& b)
{
    ASSERT_EQ(a.nodes.size(), b.nodes.size());
    for (size_t i = 0; i < a.nodes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fingerprint(*a.nodes[i], a.registries), fingerprint(*b.nodes[i], b.registries));
        EXPECT_TRUE(a.nodes[i]->hasEquivalentContent(*b.nodes[i]));
    }
    EXPECT_EQ(a.registries, b.registries);
}

bool has(const AttributedText& t, const QString& id)
{
    for (const auto& s : t.spans().spans())
        if (s.attribution->id() == id)
            return true;
    return false;
}

const TextNode& textNode(const NodePtr& n) { return dynamic_cast<const TextNode&>(*n); }

// Our nodes in gfmStructure()'s form: flat list items with indents become nested lists.
QStringList ourStructure(const std::vector<NodePtr>& nodes)
{
    QStringList out;
    struct Level {
        int indent;
        QString kind;
    };
    std::vector<Level> stack;
    for (const auto& node : nodes) {
        const DocumentNode& n = *node;
        if (n.metadata().string(node_keys::kxBlockType) == QLatin1String("image_caption"))
            continue; // the alt text of the image before it
        int indent = -1;
        QString kind;
        QString item = QStringLiteral("item");
        if (auto li = dynamic_cast<const ListItemNode*>(&n)) {
            indent = li->indent();
            kind = li->type() == ListItemType::ordered ? QStringLiteral("list ordered") : QStringLiteral("list bullet");
        } else if (auto task = dynamic_cast<const TaskNode*>(&n)) {
            indent = task->indent();
            kind = QStringLiteral("list bullet");
            item = task->isComplete() ? QStringLiteral("task x") : QStringLiteral("task _");
        }
        if (indent < 0) {
            stack.clear();
        } else {
            while (!stack.empty() && stack.back().indent > indent)
                stack.pop_back();
            if (!stack.empty() && stack.back().indent == indent && stack.back().kind != kind)
                stack.pop_back();
            if (stack.empty() || stack.back().indent < indent) {
                out << QString(2 * int(stack.size()), QLatin1Char(' ')) + kind;
                stack.push_back({indent, kind});
            }
            out << QString(2 * int(stack.size()) - 1, QLatin1Char(' ')) + item;
            continue;
        }
        const NodeMetadata& md = n.metadata();
        const QString kx = md.string(node_keys::kxBlockType);
        if (auto table = dynamic_cast<const KXTableNode*>(&n)) {
            out << QStringLiteral("table %1x%2").arg(table->colCount()).arg(table->rowCount());
        } else if (dynamic_cast<const ImageNode*>(&n)) {
            out << QStringLiteral("paragraph"); // an image alone on its line
        } else if (kx == QLatin1String("code_block")) {
            out << QStringLiteral("code ") + md.string(QStringLiteral("language"));
        } else if (kx == QLatin1String("diagram")) {
            out << QStringLiteral("code mermaid");
        } else if (kx == QLatin1String("hr")) {
            out << QStringLiteral("thematic_break");
        } else if (md.contains(node_keys::kxHeadingLevel)) {
            out << QStringLiteral("heading %1").arg(md.value(node_keys::kxHeadingLevel).toInt());
        } else if (auto bt = md.attribution(node_keys::blockType); bt && bt->id() == QLatin1String("blockquote")) {
            out << QStringLiteral("quote") << QStringLiteral(" paragraph");
        } else {
            out << QStringLiteral("paragraph");
        }
    }
    return out;
}

// Our inline kinds in gfmInlineKinds()'s form, per block that holds inline text.
QStringList ourInlineKinds(const std::vector<NodePtr>& nodes)
{
    static const std::pair<const char*, const char*> names[] = {
        {"bold", "strong"}, {"italics", "emph"}, {"inline_code", "code"}, {"link", "link"}, {"strikethrough", "strikethrough"}};
    QStringList out;
    for (const auto& node : nodes) {
        if (dynamic_cast<const ImageNode*>(node.get())) {
            out << QStringLiteral("image");
            continue;
        }
        auto text = dynamic_cast<const TextNode*>(node.get());
        const QString kx = node->metadata().string(node_keys::kxBlockType);
        if (kx == QLatin1String("image_caption"))
            continue;
        if (!text || kx == QLatin1String("code_block") || kx == QLatin1String("hr") || kx == QLatin1String("diagram"))
            continue;
        QStringList kinds;
        for (const auto& [ours, theirs] : names)
            if (has(text->text(), QString::fromLatin1(ours)))
                kinds << QString::fromLatin1(theirs);
        kinds.sort();
        out << kinds.join(QLatin1Char(' '));
    }
    return out;
}

} // namespace

TEST(MarkdownReader, LineTests)
{
    {
        const auto r = readMd(QString());
        ASSERT_EQ(r.nodes.size(), 1u);
        EXPECT_EQ(textNode(r.nodes[0]).text().toPlainText(), QString());
    }
    {
        const auto r = readMd(QStringLiteral("Hello\r\nWorld"));
        ASSERT_EQ(r.nodes.size(), 2u);
        EXPECT_EQ(textNode(r.nodes[1]).text().toPlainText(), QStringLiteral("World"));
    }
    {
        // Blank lines before content make nothing; the first after content separates.
        const auto r = readMd(QStringLiteral("\n\na\n\n\n\nb\n") + kReaderZwsp);
        ASSERT_EQ(r.nodes.size(), 5u);
        EXPECT_EQ(textNode(r.nodes[1]).text().toPlainText(), kReaderZwsp);
        EXPECT_EQ(textNode(r.nodes[2]).text().toPlainText(), kReaderZwsp);
        EXPECT_EQ(textNode(r.nodes[4]).text().toPlainText(), kReaderZwsp);
    }
}

TEST(MarkdownReader, BlockKinds)
{
    struct Case {
        const char* markdown;
        const char* nodeType;
        const char* text;
        std::initializer_list<QPair<QString, QVariant>> metadata; // must be present with these values
    };
    const Case cases[] = {
        {"## Title", "paragraph", "Title", {{"kxHeadingLevel", 2}}},
        {"####### x", "paragraph", "####### x", {}},
        {"    # x", "paragraph", "    # x", {}},
        {"- [x] Done", "task", "Done", {}},
        {"- [ ]", "listItem", "[ ]", {}},
        {"7. seven", "listItem", "seven", {}},
        {"+ * *", "listItem", nullptr, {}},
        {"***", "paragraph", "\u2015\u2015\u2015\u2015\u2015\u2015\u2015", {{"kxBlockType", "hr"}}},
        {"---", "paragraph", "\u2015\u2015\u2015\u2015\u2015\u2015\u2015", {{"kxBlockType", "hr"}}},
        {"| a |", "paragraph", "| a |", {}},
        {"$$ E $$", "paragraph", "$$ E $$", {}},
        {"$$\nE=mc^2  \n$$", "paragraph", "E=mc^2", {{"kxBlockType", "math_block"}}},
        {"```mermaid\ngraph TD\n```", "paragraph", "graph TD", {{"kxBlockType", "diagram"}, {"diagramLanguage", "mermaid"}}},
        {"```\n```", "paragraph", "\u200B", {{"kxBlockType", "code_block"}}},
        {"```cpp\nint x;\n$$\n```", "paragraph", "int x;\n$$", {{"kxBlockType", "code_block"}, {"language", "cpp"}}},
        {"[report.pdf](kx://asset/abc)", "paragraph", "report.pdf",
         {{"kxBlockType", "asset"}, {"resource_id", "kx://asset/abc"}, {"mime", "application/pdf"}}},
        {"[](KX://asset/abc)", "paragraph", "abc", {{"resource_id", "KX://asset/abc"}}},
        {"[](att://abc)", "paragraph", "att://abc", {}},
        {"![[Note#^b1]]", "paragraph", "Note",
         {{"ref_mode", "embed"}, {"target_block_id", "b1"}, {"ref_preview", "snippet"}, {"target_note_id", "Note"}}},
        {"[[Note#^b1?preview=full]]", "paragraph", "Note", {{"ref_mode", "reference"}, {"ref_preview", "full"}}},
        {"![[Note?preview=full]]", "paragraph", "Note", {{"ref_mode", "embed"}, {"ref_preview", "full"}}},
        {"![[Note]]", "paragraph", "![[Note]]", {{"embedTarget", "Note"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markdown);
        const auto r = readMd(QString::fromUtf8(c.markdown));
        ASSERT_EQ(r.nodes.size(), 1u);
        EXPECT_EQ(r.nodes[0]->nodeType(), QString::fromLatin1(c.nodeType));
        if (c.text) {
            EXPECT_EQ(textNode(r.nodes[0]).text().toPlainText(), QString::fromUtf8(c.text));
        }
        for (const auto& [key, value] : c.metadata)
            EXPECT_TRUE(NodeMetadata::valuesEqual(r.nodes[0]->metadataValue(key), value)) << key.toStdString();
    }
    // A preview-less reference query keeps no block id.
    EXPECT_FALSE(readMd(QStringLiteral("![[Note?preview=full]]")).nodes[0]->metadata().contains(QStringLiteral("target_block_id")));
    // Indents: two spaces a level, a tab is one character.
    EXPECT_EQ(std::dynamic_pointer_cast<const ListItemNode>(readMd(QStringLiteral("  - a")).nodes[0])->indent(), 1);
    EXPECT_EQ(std::dynamic_pointer_cast<const ListItemNode>(readMd(QStringLiteral("\t- a")).nodes[0])->indent(), 0);
}

TEST(MarkdownReader, MultiLineConstructs)
{
    {
        const auto r = readMd(QStringLiteral("> a\n> b\n\n> c"));
        ASSERT_EQ(r.nodes.size(), 2u);
        EXPECT_EQ(textNode(r.nodes[0]).text().toPlainText(), QStringLiteral("a\nb"));
    }
    {
        const auto r = readMd(QStringLiteral("<details open>\n<summary>T</summary>\n\nBody\n\n</details>"));
        ASSERT_EQ(r.nodes.size(), 1u);
        auto c = std::dynamic_pointer_cast<const KXCollapsibleBlockNode>(r.nodes[0]);
        ASSERT_TRUE(c);
        EXPECT_TRUE(c->isExpanded());
        EXPECT_EQ(c->titleText().toPlainText(), QStringLiteral("T"));
        EXPECT_EQ(c->contentText().toPlainText(), QStringLiteral("Body"));
        EXPECT_EQ(std::dynamic_pointer_cast<const KXCollapsibleBlockNode>(readMd(QStringLiteral("<details>\nx\n</details>")).nodes[0])
                      ->titleText().toPlainText(),
                  QStringLiteral("Click to expand"));
    }
    {
        // An unclosed fence keeps its lines as code paragraphs.
        const auto r = readMd(QStringLiteral("```js\na\nb"));
        ASSERT_EQ(r.nodes.size(), 3u);
        EXPECT_TRUE(has(textNode(r.nodes[0]).text(), QStringLiteral("code_fence_marker")));
        EXPECT_TRUE(has(textNode(r.nodes[2]).text(), QStringLiteral("code_block")));
    }
    {
        // Tables: short rows padded, long rows cut, escaped pipes kept; ended by a line without "|".
        const auto r = readMd(QStringLiteral("| A | B |\n| --- | :---: |\n| 1 | 2 | 3 |\n| x \\| y |\nafter"));
        ASSERT_EQ(r.nodes.size(), 2u);
        auto t = std::dynamic_pointer_cast<const KXTableNode>(r.nodes[0]);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->rowCount(), 3);
        EXPECT_EQ(t->colCount(), 2);
        EXPECT_EQ(t->cellAt(2, 0).toPlainText(), QStringLiteral("x | y"));
        EXPECT_EQ(t->cellAt(2, 1).toPlainText(), QString());
        EXPECT_TRUE(std::dynamic_pointer_cast<const KXTableNode>(readMd(QStringLiteral("a | b\n--- | ---")).nodes[0]));
        const auto one = readMd(QStringLiteral("| A |\n| --- |"));
        EXPECT_EQ(one.nodes.size(), 2u);
        EXPECT_TRUE(has(textNode(one.nodes[0]).text(), QStringLiteral("table_line")));
        EXPECT_FALSE(std::dynamic_pointer_cast<const KXTableNode>(readMd(QStringLiteral("| A | B |\n| -- | -- |")).nodes[0]));
    }
    {
        // Images: alt parameters, caption from the next emphasised line or from the alt.
        const auto r = readMd(QStringLiteral("![Logo;300;align=center](att://x)"));
        ASSERT_EQ(r.nodes.size(), 2u);
        auto img = std::dynamic_pointer_cast<const ImageNode>(r.nodes[0]);
        ASSERT_TRUE(img);
        EXPECT_EQ(img->metadataValue(QStringLiteral("width")).toDouble(), 300.0);
        EXPECT_EQ(img->metadata().string(QStringLiteral("align")), QStringLiteral("center"));
        EXPECT_EQ(textNode(r.nodes[1]).text().toPlainText(), QStringLiteral("Logo"));
        EXPECT_EQ(r.nodes[1]->metadata().string(QStringLiteral("_captionFor")), img->id());

        const auto c = readMd(QStringLiteral("![Logo](att://x)\n\n*A caption*\nnext"));
        ASSERT_EQ(c.nodes.size(), 3u);
        EXPECT_EQ(textNode(c.nodes[1]).text().toPlainText(), QStringLiteral("A caption"));
        const auto bold = readMd(QStringLiteral("![Logo](att://x)\n**bold**"));
        ASSERT_EQ(bold.nodes.size(), 3u);
        EXPECT_EQ(textNode(bold.nodes[1]).text().toPlainText(), QStringLiteral("Logo"));

        const auto div = readMd(QStringLiteral("<div align=\"center\">![Logo|200](att://x)</div>"));
        ASSERT_EQ(div.nodes.size(), 2u);
        EXPECT_EQ(div.nodes[0]->metadataValue(QStringLiteral("width")).toDouble(), 200.0);
        EXPECT_EQ(textNode(div.nodes[1]).text().toPlainText(), QStringLiteral("Logo"));
        EXPECT_EQ(readMd(QStringLiteral("<div>![a](b)</div>")).nodes[0]->nodeType(), QStringLiteral("paragraph"));
    }
}

TEST(MarkdownReader, LegacyPrefixesAndDueComments)
{
    struct Case {
        const char* markdown;
        const char* nodeType;
        const char* text;
        int indent;
    };
    const Case cases[] = {
        {"\u2022 item", "listItem", "item", 0},
        {"    \u25E6 sub", "listItem", "sub", 2},
        {"1) first", "listItem", "first", 0},
        {"\u2611 done", "task", "done", 0},
        {"\u2610 buy", "task", "buy", 0},
        {"> - [ ] item", "task", "item", 0},
        {"- [ ]x", "listItem", "[ ]x", 0},
        {"-", "paragraph", "-", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markdown);
        const auto r = readMd(QString::fromUtf8(c.markdown));
        ASSERT_EQ(r.nodes.size(), 1u);
        EXPECT_EQ(r.nodes[0]->nodeType(), QString::fromLatin1(c.nodeType));
        EXPECT_EQ(textNode(r.nodes[0]).text().toPlainText(), QString::fromUtf8(c.text));
    }
    // Styles after a cut prefix stay on their characters.
    const auto styledItem = readMd(QStringLiteral("\u2022 **bold** rest"));
    const AttributedText& t = textNode(styledItem.nodes[0]).text();
    const int b = int(t.toPlainText().indexOf(QLatin1Char('b')));
    EXPECT_TRUE(t.hasAttributionAt(b, named("bold")));

    // A task's due comment becomes its reminder; an unreadable date is dropped with it.
    const auto due = readMd(QStringLiteral("- [x] pay <!-- due:2024-05-01T09:00:00.000 remind:30 -->"));
    EXPECT_EQ(textNode(due.nodes[0]).text().toPlainText(), QStringLiteral("pay"));
    const auto reminder = due.registries.taskReminder(due.nodes[0]->id());
    ASSERT_TRUE(reminder);
    EXPECT_EQ(reminder->dueDateMs, QDateTime(QDate(2024, 5, 1), QTime(9, 0)).toMSecsSinceEpoch());
    EXPECT_EQ(reminder->reminderMinutesBefore, 30);
    const auto bad = readMd(QStringLiteral("- [ ] pay <!-- due:tomorrow -->"));
    EXPECT_EQ(textNode(bad.nodes[0]).text().toPlainText(), QStringLiteral("pay"));
    EXPECT_TRUE(bad.registries.isEmpty());

    // A code paragraph keeps its prefix.
    std::vector<NodePtr> code{para("c", styled(QStringLiteral("- x"), {{named("code_block"), 0, 2}}))};
    convertLegacyPrefixParagraphsToListTask(code, nullptr);
    EXPECT_EQ(code[0]->nodeType(), QStringLiteral("paragraph"));

    const QString ideo(QChar(0x3000));
    EXPECT_EQ(stripLeadingFullWidthSpacesFromParagraphs(ideo + ideo + QStringLiteral("P")), QStringLiteral("P"));
    EXPECT_EQ(stripLeadingFullWidthSpacesFromParagraphs(ideo + ideo + ideo + QStringLiteral("P")), ideo + QStringLiteral("P"));
    EXPECT_EQ(stripLeadingFullWidthSpacesFromParagraphs(ideo + QStringLiteral("# T")), ideo + QStringLiteral("# T"));
    EXPECT_EQ(stripLeadingFullWidthSpacesFromParagraphs(QStringLiteral("~~~\n") + ideo + QStringLiteral("x\n~~~")),
              QStringLiteral("~~~\n") + ideo + QStringLiteral("x\n~~~"));
    EXPECT_EQ(stripLeadingFullWidthSpacesFromParagraphs(QStringLiteral(" ") + ideo + QStringLiteral("x")), QStringLiteral(" ") + ideo + QStringLiteral("x"));
}

// Every block kind and attribution the writer produces comes back the same from its own
// Markdown: read → export → read gives the first document again, node for node.
TEST(MarkdownReader, ExportThenReadGivesTheSameDocument)
{
    const char* documents[] = {
        "# One\n## Two **bold**\n###### Six",
        "plain\n*italic* and **bold** and ~~gone~~ and <u>under</u> and `code`\nx<sup>2</sup> H<sub>2</sub>O",
        "a [link](https://example.com/a_(b)) and [[Wiki|label]] and [[Other]]",
        "formula $x^2$ inline",
        "- a\n  - b\n    - c\n1. one\n2. two\n  1. nested",
        "- [ ] open\n- [x] done\n  - [ ] nested <!-- due:2030-01-02T03:04:05.000 remind:15 -->",
        "> quoted **text**\n> second line",
        "```cpp\nint main() {}\n\n  return;\n```\nafter",
        "```mermaid\ngraph TD\n  A-->B\n```",
        "$$\n\\int_0^1 x\\,dx\n$$",
        "***\nbetween\n***",
        "| H1 | H2 |\n| --- | --- |\n| **a** | `b` |\n| c \\| d |  |",
        "![](kx://asset/pic.png)\n![;320;align=center](kx://asset/w.png)\n*Its caption*\n![;align=right](https://example.com/x.png)",
        "[report.pdf](kx://asset/r1)\n[notes](att://n2)",
        "![[Target#^blk]]\n[[Target#^blk?preview=full]]\n![[Target?preview=title]]\n![[Embedded]]",
        "<details open>\n<summary>Title</summary>\n\nfirst\n\nsecond\n\n</details>\n<details>\n<summary>Closed</summary>\n\nbody\n\n</details>",
        "first\n\n\nsecond\n\n\n\nthird",
        "\u200B\ntext\n\u200B",
    };
    for (const char* doc : documents) {
        SCOPED_TRACE(doc);
        const Read first = readMd(QString::fromUtf8(doc));
        const QString markdown = exported(first);
        SCOPED_TRACE(markdown.toStdString());
        expectSameDocument(first, readMd(markdown));
    }
}

// For the Markdown the dialect shares with CommonMark/GFM, our blocks and inline styles
// are the ones cmark-gfm reads. (Deliberate differences: see markdown_reader.h.)
TEST(MarkdownReader, AgreesWithCmarkGfmOnTheSharedSubset)
{
    const char* corpus[] = {
        "# Title\n\nA paragraph.\n\n## Sub\n\n###### Deep",
        "- a\n- b\n  - b1\n    - b11\n- c\n\n1. one\n2. two",
        "1. first\n   - inner\n2. second",
        "> quote line\n> more",
        "```python\nprint(1)\n```\n\n```\nplain\n```",
        "| a | b | c |\n| --- | :---: | ---: |\n| 1 | 2 | 3 |\n| 4 | 5 | 6 |",
        "Some **strong** and *emph* text.\n\nA [link](https://x.org) and `code` and ~~strike~~.",
        "**only bold**\n\n*only emph* then [l](u)",
        "![alt](https://example.com/i.png)",
        "***\n\ntext\n\n___",
        "- [ ] todo\n- [x] done",
        "# H with `code`\n\n> quote with **bold**",
    };
    for (const char* doc : corpus) {
        SCOPED_TRACE(doc);
        const QString markdown = QString::fromUtf8(doc);
        const Read ours = readMd(markdown);
        EXPECT_EQ(ourStructure(ours.nodes), gfmStructure(markdown));
        EXPECT_EQ(ourInlineKinds(ours.nodes), gfmInlineKinds(markdown));
    }
}

// Raw Markdown blocks of a draft are read by the note reader, reminders included.
TEST(MarkdownReader, DraftRawBlocksUseTheReader)
{
    const std::string draft = R"({"format":"duzovu.draft","schema_version":1,"payload_kind":"blocks_v1_sub","updated_at":1,)"
                              R"("doc":{"root":["b0"],"blocks":{"b0":{"id":"b0","type":"raw","content":{"raw_kind":"markdown",)"
                              R"("raw":"## Head\n- [ ] t <!-- due:2030-01-01 -->"}}}}})";
    ListTaskRegistries registries;
    const auto nodes = DraftReader::tryBuildNodes(draft, registries);
    ASSERT_TRUE(nodes);
    ASSERT_EQ(nodes->size(), 2u);
    EXPECT_EQ(nodes->at(0)->metadataValue(QStringLiteral("kxHeadingLevel")).toInt(), 2);
    EXPECT_EQ(nodes->at(1)->nodeType(), QStringLiteral("task"));
    EXPECT_TRUE(registries.taskReminder(nodes->at(1)->id()));
}
