#include "codec_test_support.h"
#include "gfm_structure.h"

#include "core/editor/codec/inline_markdown_encoder.h"
#include "core/editor/codec/markdown_exporter.h"
#include "core/editor/codec/paragraph_display_styling.h"
#include "core/editor/list_task_registries.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace zn;
using namespace zn::codec_test;

namespace {

const QString kExportZwsp = QString(QChar(0x200B));

QString md(const std::vector<NodePtr>& body) { return exportMarkdown(withHeaderFooter(body), ListTaskRegistries()); }

class MarkdownExport : public ::testing::Test {
protected:
    ListTaskRegistries registries; // the document's under test
};

} // namespace

TEST_F(MarkdownExport, EachBlockKind)
{
    KXTableNode::Grid grid = {{AttributedText(QStringLiteral("a|b")), AttributedText(QStringLiteral("x\ny"))},
                              {AttributedText(QStringLiteral("c\\|d")), styled(QStringLiteral("bold"), {{named("bold"), 0, 3}})}};
    struct Case {
        const char* name;
        NodePtr node;
        QString expected;
    };
    const Case cases[] = {
        {"empty paragraph", para("p", kExportZwsp), kExportZwsp + "\n"},
        {"truly empty paragraph", para("p", QString()), kExportZwsp + "\n"},
        {"heading from level", para("p", QStringLiteral("  Title"), NodeMetadata{{"kxHeadingLevel", 2}}), "## Title\n"},
        {"heading already marked", para("p", styled(QStringLiteral("# T"), {{named("h1_body"), 0, 2}})), "# T\n"},
        {"quote of two lines", para("p", QStringLiteral("a\nb"), blockType("blockquote")), "> a\n> b\n"},
        {"task", std::make_shared<TaskNode>("t", AttributedText(QStringLiteral("do")), true, 1), "  - [x] do\n"},
        {"ordered item", ListItemNode::ordered("o", AttributedText(QStringLiteral("x")), 2), "    1. x\n"},
        {"bullet item", ListItemNode::unordered("u", AttributedText(QStringLiteral("x"))), "- x\n"},
        {"image", std::make_shared<ImageNode>("i", QStringLiteral("att://r1"), QStringLiteral("alt"), NodeMetadata{{"width", 320.6}, {"align", "left"}}),
         "![alt;321](kx://asset/r1)\n"},
        {"image right", std::make_shared<ImageNode>("i", QStringLiteral("https://x/y.png"), QString(), NodeMetadata{{"align", "right"}}),
         "![;align=right](https://x/y.png)\n"},
        {"table", std::make_shared<KXTableNode>(grid, "t"), "| a\\|b | x y |\n| --- | --- |\n| c\\|d | **bold** |\n\n"},
        {"collapsible", std::make_shared<KXCollapsibleBlockNode>(AttributedText(QStringLiteral("body")), "c", true, AttributedText(QStringLiteral("T"))),
         "<details open>\n<summary>T</summary>\n\nbody\n\n</details>\n"},
        {"caption", para("c", QStringLiteral("a*b"), kx("image_caption")), "*a\\*b*\n"},
        {"blank caption", para("c", QStringLiteral("   "), kx("image_caption")), ""},
        {"asset", para("a", QStringLiteral("f.pdf"), kx("asset", {{"resource_id", "r9"}})), "[f.pdf](kx://asset/r9)\n\n"},
        {"math block", para("m", QStringLiteral("x^2"), kx("math_block")), "\n$$\nx^2\n$$\n\n"},
        {"diagram default language", para("d", QStringLiteral("graph"), kx("diagram")), "\n```mermaid\ngraph\n```\n\n"},
        {"canvas", para("c", kExportZwsp, kx("canvas", {{"canvasData", QVariantMap{{"nodes", QVariantList{1, 2}}}}})),
         "\n<!-- Canvas: 2 nodes, 0 edges -->\n```canvas\n{\"nodes\":[1,2]}\n```\n\n"},
        {"deck without data", para("d", kExportZwsp, kx("deck")), "\n```deck\n```\n\n"},
        {"embed", para("e", QStringLiteral("![[N]]"), NodeMetadata{{"embedTarget", "N"}}), "![[N]]\n\n"},
        {"block reference", para("r", QStringLiteral("x"), kx("ref_block", {{"target_title", "T"}, {"target_block_id", "b"}, {"ref_mode", "embed"}, {"ref_preview", "full"}})),
         "![[T#^b?preview=full]]\n\n"},
        {"rule whatever its text", para("h", QStringLiteral("text"), kx("hr")), "***\n\n"},
        {"code block", para("c", QStringLiteral("x = 1\n"), kx("code_block", {{"language", " json "}})), "```json\nx = 1\n```\n\n"},
        {"typed prefixes", para("p", QStringLiteral("\uFF03\uFF03 t")), "## t\n"},
        {"typed ballot", para("p", QStringLiteral("\u2611 t")), "- [x] t\n"},
        {"typed number", para("p", QStringLiteral("12) t")), "12. t\n"},
        {"typed quote marker dropped", para("p", QStringLiteral("> t")), "t\n"},
        {"legacy checked mark", para("p", styled(QStringLiteral("t"), {{named("todo_checked"), 0, 0}})), "\u2611 t\n"},
        {"horizontal rule node", std::make_shared<HorizontalRuleNode>("h"), "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exportMarkdown(QList<NodePtr>{c.node}, registries), c.expected);
    }
    EXPECT_EQ(md({}), QStringLiteral("\n\n"));
}

TEST_F(MarkdownExport, TaskDueComment)
{
    const qint64 due = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 1, 20)).toMSecsSinceEpoch();
    registries.setTaskReminder("t", TaskReminderData{due, std::nullopt});
    auto task = std::make_shared<TaskNode>("t", AttributedText(QStringLiteral("x")));
    EXPECT_EQ(exportMarkdown(QList<NodePtr>{task}, registries), QStringLiteral("- [ ] x <!-- due:2024-03-05T09:07:01.020 -->\n"));
    registries.setTaskReminder("t", TaskReminderData{due, 15});
    EXPECT_EQ(exportMarkdown(QList<NodePtr>{task}, registries), QStringLiteral("- [ ] x <!-- due:2024-03-05T09:07:01.020 remind:15 -->\n"));
    registries.setTaskReminder("t", TaskReminderData{std::nullopt, 15});
    EXPECT_EQ(exportMarkdown(QList<NodePtr>{task}, registries), QStringLiteral("- [ ] x\n"));
}

// An image width a damaged draft stored beyond any integer is left out, not cast.
TEST_F(MarkdownExport, ImageWidthBeyondIntegersIsLeftOut)
{
    for (double width : {1e300, -1e300}) {
        auto img = std::make_shared<ImageNode>("i", QStringLiteral("att://r"), QString(), NodeMetadata{{"width", width}});
        EXPECT_EQ(exportMarkdown(QList<NodePtr>{img}, registries), QStringLiteral("![](kx://asset/r)\n")) << width;
    }
}

TEST_F(MarkdownExport, BackgroundLoadHandsBackPendingMarkdown)
{
    MarkdownExportState state{true, QStringLiteral("pending"), QStringLiteral("last")};
    EXPECT_EQ(exportMarkdown(QList<NodePtr>{para("p", QStringLiteral("x"))}, registries, state), QStringLiteral("pending"));
    state.pendingMarkdown.clear();
    EXPECT_EQ(exportMarkdown(QList<NodePtr>{}, registries, state), QStringLiteral("last"));
}

TEST_F(MarkdownExport, InlineEncodingEdgeCases)
{
    auto link = [](const char* url) { return std::make_shared<const LinkAttribution>(QString::fromLatin1(url)); };
    auto wiki = [](const QString& t) { return std::make_shared<const WikiLinkAttribution>(t); };
    auto formula = std::make_shared<const InlineMathPlaceholder>(QStringLiteral("x^2"));
    struct Case {
        const char* name;
        AttributedText text;
        QString expected;
    };
    const Case cases[] = {
        {"only zero-width space", AttributedText(kExportZwsp), ""},
        {"only sentinels", AttributedText(QStringLiteral("\u2061\u2061")), ""},
        {"bold", styled(QStringLiteral("ab"), {{named("bold"), 0, 1}}), "**ab**"},
        {"bold and italic share ends", styled(QStringLiteral("ab"), {{named("bold"), 0, 1}, {named("italics"), 0, 1}}), "***ab***"},
        {"adjacent marks", styled(QStringLiteral("abcd"), {{named("bold"), 0, 1}, {named("italics"), 2, 3}}), "**ab***cd*"},
        {"overlap interleaves", styled(QStringLiteral("0123456"), {{named("bold"), 0, 4}, {named("italics"), 2, 6}}), "**01*234**56*"},
        {"nested", styled(QStringLiteral("abc"), {{named("bold"), 0, 2}, {named("inline_code"), 1, 1}}), "**a`b`c**"},
        {"link", styled(QStringLiteral("a site"), {{link("https://x.org"), 2, 5}}), "a [site](https://x.org)"},
        {"legacy link not wrapped twice", styled(QStringLiteral("[site](https://x.org/)"), {{link("https://x.org"), 1, 4}}), "[site](https://x.org/)"},
        {"wiki same text", styled(QStringLiteral("Note"), {{wiki(QStringLiteral("Note")), 0, 3}}), "[[Note]]"},
        {"wiki with label", styled(QStringLiteral("label"), {{wiki(QStringLiteral("Note")), 0, 4}}), "[[Note|label]]"},
        {"legacy wiki not wrapped twice", styled(QStringLiteral("[[Note|lab]]"), {{wiki(QStringLiteral("Note")), 7, 9}}), "[[Note|lab]]"},
        {"font size near one", styled(QStringLiteral("ab"), {{std::make_shared<const KxFontSizeAttribution>(1.005), 0, 1}}), "ab"},
        {"font size", styled(QStringLiteral("ab"), {{std::make_shared<const KxFontSizeAttribution>(1.2), 0, 1}}), "<span style=\"font-size:1.2em\">ab</span>"},
        {"colour inside highlight", styled(QStringLiteral("ab"), {{std::make_shared<const KxHighlightAttribution>(QStringLiteral("#FFEB3B")), 0, 1},
                                                                   {std::make_shared<const KxTextColorAttribution>(QStringLiteral("#F44336")), 0, 1}}),
         "<mark style=\"background:#FFEB3B\"><span style=\"color:#F44336\">ab</span></mark>"},
        {"CJK with marks", styled(QStringLiteral("中文字"), {{named("strikethrough"), 1, 2}, {named("underline"), 0, 0}}), "<u>中</u>~~文字~~"},
        {"legacy formula pair", AttributedText(QStringLiteral("a\u2066x\u2066")), "a$x$"},
        {"empty legacy pair", AttributedText(QStringLiteral("a\u2066\u2066")), "a"},
        {"placeholder after zero-width space", styled(QStringLiteral("\u200Bab"), {{named("bold"), 2, 2}}, {{1, formula}}), "$x^2$**a**b"},
        {"object character without spans", AttributedText(QStringLiteral("a\uFFFCb")), "a\uFFFCb"},
        {"object character without formula, with a span", styled(QStringLiteral("a\uFFFCb"), {{named("bold"), 0, 0}}), "**a**b"},
        {"sentinel inside bold is dropped", styled(QStringLiteral("a\u2061b\u2061"), {{named("bold"), 0, 3}}), "**ab**"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(encodeAttributedTextToInlineMarkdown(c.text), c.expected);
    }
    EXPECT_EQ(textAndSpansToInlineMarkdown(QStringLiteral("ab"), {{"bold", 1, 99, {}, {}}}), QStringLiteral("a**b**"));
}

TEST_F(MarkdownExport, LinePostProcessingAndCells)
{
    EXPECT_EQ(toMarkdownLine(QStringLiteral("\u2015\u2015\u2015\u2015\u2015\u2015\u2015")), QStringLiteral("---"));
    EXPECT_EQ(toMarkdownLine(QStringLiteral("  \u25E6 x")), QStringLiteral("  - x"));
    EXPECT_EQ(toMarkdownLine(QStringLiteral("```x")), QStringLiteral("```x"));
    EXPECT_EQ(restoreStyling(QStringLiteral("\u2061b\u2061 \u2062i\u2062 \uE000\uE000 \u2064")), QStringLiteral("**b** *i* <sup></sup> \u2064"));
    EXPECT_EQ(escCell(QStringLiteral("a|b\r\nc\\|d")), QStringLiteral("a\\|b c\\|d"));
}

// cmark-gfm reads the exported Markdown with the block structure we meant.
TEST_F(MarkdownExport, StandardParserSeesTheIntendedBlocks)
{
    KXTableNode::Grid grid = {{AttributedText(QStringLiteral("h|1")), AttributedText(QStringLiteral("h2"))},
                              {AttributedText(QStringLiteral("a")), AttributedText(QStringLiteral("b\nc"))},
                              {AttributedText(QStringLiteral("")), AttributedText(QStringLiteral("d"))}};
    struct Case {
        const char* name;
        std::vector<NodePtr> body;
        QStringList expected;
    };
    const Case cases[] = {
        {"headings and lists",
         {para("h", QStringLiteral("Title"), NodeMetadata{{"kxHeadingLevel", 1}}), para("p", QStringLiteral("Body")),
          ListItemNode::unordered("u1", AttributedText(QStringLiteral("a"))), ListItemNode::unordered("u2", AttributedText(QStringLiteral("b"))),
          para("h2", styled(QStringLiteral("Sub"), {{named("h3_body"), 0, 2}})), ListItemNode::ordered("o1", AttributedText(QStringLiteral("one"))),
          ListItemNode::ordered("o2", AttributedText(QStringLiteral("two")))},
         {"heading 1", "paragraph", "list bullet", " item", " item", "heading 3", "list ordered", " item", " item"}},
        {"task list with nesting",
         {std::make_shared<TaskNode>("t1", AttributedText(QStringLiteral("done")), true),
          std::make_shared<TaskNode>("t2", AttributedText(QStringLiteral("open")), false, 1),
          std::make_shared<TaskNode>("t3", AttributedText(QStringLiteral("last")), false)},
         {"list bullet", " task x", "  list bullet", "   task _", " task _"}},
        {"table after a heading", {para("h", QStringLiteral("T"), NodeMetadata{{"kxHeadingLevel", 2}}), std::make_shared<KXTableNode>(grid, "t")},
         {"heading 2", "table 2x3"}},
        {"code and quote",
         {para("q", QStringLiteral("said\nthis"), blockType("blockquote")),
          para("c", QStringLiteral("int x;\n"), kx("code_block", {{"language", "cpp"}})), para("p", QStringLiteral("after"))},
         {"quote", " paragraph", "code cpp", "paragraph"}},
        {"diagram, math and rule",
         {para("d", QStringLiteral("graph TD"), kx("diagram")), para("m", QStringLiteral("x"), kx("math_block")), para("r", kRuleText, kx("hr")),
          para("p", QStringLiteral("end"))},
         {"code mermaid", "paragraph", "thematic_break", "paragraph"}},
        {"inline styles stay inline",
         {para("p", styled(QStringLiteral("a b c"), {{named("bold"), 0, 0}, {named("inline_code"), 2, 2}, {named("strikethrough"), 4, 4}}))},
         {"paragraph"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString markdown = md(c.body);
        EXPECT_EQ(gfmStructure(markdown), c.expected) << markdown.toStdString();
    }
}

// A link still written in its own syntax, whose URL holds balanced parentheses, is not
// wrapped in a second link syntax (it used to come out as "[[l](u)](u)").
TEST_F(MarkdownExport, WrittenLinkWithParenthesesInItsUrlIsKept)
{
    for (const char* line : {"see [l](https://e.org/a_(b)) now", "[x](https://e.org/(a)(b))", "[y](https://e.org/plain)"}) {
        SCOPED_TRACE(line);
        const QString stored = QString::fromUtf8(line);
        EXPECT_EQ(encodeAttributedTextToInlineMarkdown(toDisplayWithStyling(stored)), stored);
    }
}
