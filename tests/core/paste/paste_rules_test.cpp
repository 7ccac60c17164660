#include "core/editor/paste/html_to_markdown.h"
#include "core/editor/paste/paste_pipeline.h"
#include "core/editor/paste/paste_text_rules.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace zn;

namespace {

QString readHtmlFixture(const QString& name)
{
    QFile f(zn::test::dataPath(QStringLiteral("paste/") + name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(f.readAll());
}

} // namespace

TEST(PasteTextRules, MarkdownNeedsTwoPatternsALineBreakAndTenCharacters)
{
    struct Case {
        const char* text;
        bool markdown;
    };
    const Case cases[] = {
        {"plain line\nanother line", false},
        {"# Title\n- item one", true},
        {"# T\n- i", false}, // 8 characters
        {"**bold** and [a](b)", false}, // no line break
        {"**bold** text\nsee [a](https://x)", true},
        {"| a | b |\n---", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(looksLikeMarkdown(QString::fromUtf8(c.text)), c.markdown) << c.text;
}

TEST(PasteTextRules, TabSeparatedRowsFollowShareAndVarianceRules)
{
    struct Case {
        const char* text;
        TsvVerdict verdict;
        int rows;
        int columns;
    };
    const Case cases[] = {
        {"a\tb\nc\td\n", TsvVerdict::table, 2, 2},
        {"a\tb\r\nc\td\r\n", TsvVerdict::table, 2, 2},
        {"a\tb", TsvVerdict::notTable, 0, 0},
        {"a\tb\nc\nd", TsvVerdict::notTable, 0, 0},          // 1 of 3 lines has a tab
        {"a\tb\nc\td\ne\tf\ng\th\ni", TsvVerdict::table, 5, 2}, // 4 of 5: exactly 80 %
        {"a\tb\nc\td\ne\tf\tg\th\ti", TsvVerdict::notTable, 0, 0}, // variance 2.0
        {"a\tb\tc\nd\te\tf\ng\th\ti\tj", TsvVerdict::table, 3, 4},
        {" a \tb\nc\td", TsvVerdict::table, 2, 2},
    };
    for (const Case& c : cases) {
        const TsvParse p = parseTsvTable(QString::fromUtf8(c.text));
        EXPECT_EQ(p.verdict, c.verdict) << c.text;
        if (p.verdict == TsvVerdict::table) {
            EXPECT_EQ(int(p.table.rows.size()), c.rows) << c.text;
            EXPECT_EQ(p.table.columns, c.columns) << c.text;
        }
    }
    EXPECT_EQ(parseTsvTable(QStringLiteral(" a \tb\nc\td")).table.rows[0][0], QStringLiteral("a"));
}

TEST(PasteTextRules, OversizedTabSeparatedGridIsRefusedAsATable)
{
    QString wide;
    for (int r = 0; r < 3; ++r)
        wide += QStringList(QList<QString>(300, QStringLiteral("x"))).join(QLatin1Char('\t')) + QLatin1Char('\n');
    EXPECT_EQ(parseTsvTable(wide).verdict, TsvVerdict::tooLarge);
    QString tall;
    for (int r = 0; r < 20; ++r)
        tall += QStringLiteral("a\tb\n");
    EXPECT_EQ(parseTsvTable(tall, 10, 256).verdict, TsvVerdict::tooLarge);
    EXPECT_EQ(parseTsvTable(tall, 20, 256).verdict, TsvVerdict::table);
}

TEST(PasteTextRules, ImageSignaturesAndFormatRewrites)
{
    EXPECT_TRUE(looksLikeImageBytes(QByteArray("\x89PNG\r\n", 6)));
    EXPECT_TRUE(looksLikeImageBytes(QByteArray("\xFF\xD8\xFF\xE0", 4)));
    EXPECT_TRUE(looksLikeImageBytes(QByteArray("RIFF\0\0\0\0WEBPVP8 ", 16)));
    EXPECT_FALSE(looksLikeImageBytes(QByteArray("RIFF\0\0\0\0AVIF", 12)));
    EXPECT_FALSE(looksLikeImageBytes(QByteArray("<ht")));
    EXPECT_EQ(rewriteUnsupportedFormatUrl(QUrl(QStringLiteral("https://c.example/img/f_avif/x"))),
              QUrl(QStringLiteral("https://c.example/img/f_jpg/x")));
    EXPECT_EQ(rewriteUnsupportedFormatUrl(QUrl(QStringLiteral("https://c.example/x?w=3&fm=AVIF"))),
              QUrl(QStringLiteral("https://c.example/x?w=3&fm=jpg")));
    EXPECT_FALSE(rewriteUnsupportedFormatUrl(QUrl(QStringLiteral("https://c.example/x.png"))));
}

TEST(PasteTextRules, ResourceClipboardTextRoundTripsAndUrlsAreRecognised)
{
    EXPECT_EQ(encodeInternalResourceClipboardText(QStringLiteral("my pic.png"), QStringLiteral("att://a%20b.png")),
              QStringLiteral("att://a%20b.png@@my%20pic.png"));
    EXPECT_EQ(encodeInternalResourceClipboardText(QString(), QStringLiteral("kx://asset/1")), QStringLiteral("kx://asset/1"));
    const auto d = decodeInternalResourceClipboardText(QStringLiteral(" att://x.png @@ my%20pic.png "));
    EXPECT_EQ(d.url, QStringLiteral("att://x.png"));
    EXPECT_EQ(d.displayName, QStringLiteral("my pic.png"));
    EXPECT_EQ(attachmentResourceId(QStringLiteral("att://a%20b.png")), QStringLiteral("a b.png"));
    EXPECT_TRUE(isImageWebUrl(QStringLiteral("https://x.example/a/B.PNG")));
    EXPECT_FALSE(isImageWebUrl(QStringLiteral("https://x.example/a/b.svg")));
    EXPECT_FALSE(isImageWebUrl(QStringLiteral("file:///tmp/a.png")));
}

TEST(PasteTextRules, ResourceNamesFromUrlsCannotClimbOutOfAFolder)
{
    struct Case {
        const char* candidate;
        const char* expected;
    };
    const Case cases[] = {
        {"photo.jpeg", "photo.jpeg"},
        {"../../etc/evil.png", "etc_evil.png"},
        {"..", "fallback.png"},
        {"noextension", "fallback.png"},
        {"a\x01" "b.png", "ab.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pasteResourceFileName(QString::fromUtf8(c.candidate), QStringLiteral("fallback.png")),
                  QString::fromUtf8(c.expected))
            << c.candidate;
    // A percent-encoded separator decodes to a separator, which the name never keeps.
    const QString decoded = QUrl::fromPercentEncoding("..%2F..%2Fevil.png");
    EXPECT_FALSE(pasteResourceFileName(decoded, QStringLiteral("f.png")).contains(QLatin1Char('/')));
    EXPECT_FALSE(pasteResourceFileName(decoded, QStringLiteral("f.png")).startsWith(QLatin1Char('.')));
}

TEST(HtmlToMarkdown, LibreOfficeWriterClipboardBecomesTheNoteDialect)
{
    const HtmlMarkdown out = HtmlToMarkdown::convert(readHtmlFixture(QStringLiteral("libreoffice_writer.html")));
    const QStringList lines = out.markdown.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.value(0), QStringLiteral("# Quarterly plan"));
    EXPECT_TRUE(out.markdown.contains(QStringLiteral("The **first** part is *important*, the <u>second</u> is ~~gone~~ and H<sub>2</sub>O is water. See [the plan](https://example.org/plan).")))
        << out.markdown.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("## Steps")));
    EXPECT_TRUE(lines.contains(QStringLiteral("1. Collect the figures")));
    EXPECT_TRUE(lines.contains(QStringLiteral("2. Check them")));
    EXPECT_TRUE(lines.contains(QStringLiteral("  - twice")));
    EXPECT_TRUE(lines.contains(QStringLiteral("| Item | **Amount** |   |"))) << out.markdown.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("| Paper | 12 | boxes |")));
    EXPECT_TRUE(lines.contains(QStringLiteral("> Measure twice, cut once.")));
    EXPECT_TRUE(lines.contains(QStringLiteral("**Bold by style** and *italic by style*.")));
    EXPECT_FALSE(out.markdown.contains(QStringLiteral("@page")));
    ASSERT_EQ(out.tables.size(), 1u);
    EXPECT_EQ(out.tables[0], (std::vector<MergeRegion>{{0, 1, 0, 2}}));
}

TEST(HtmlToMarkdown, FirefoxPageKeepsTasksCodeQuotesAndImages)
{
    const HtmlMarkdown out = HtmlToMarkdown::convert(readHtmlFixture(QStringLiteral("firefox_page.html")));
    const QStringList lines = out.markdown.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.value(0), QStringLiteral("## Getting started"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Install the `zindle` package, then read [the introduction](https://docs.example.org/intro). **Do not** skip *the notes*.")))
        << out.markdown.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("- [x] Download")));
    EXPECT_TRUE(lines.contains(QStringLiteral("- [ ] Configure")));
    EXPECT_TRUE(lines.contains(QStringLiteral("```bash")));
    EXPECT_TRUE(lines.contains(QStringLiteral("zindle --version")));
    EXPECT_TRUE(lines.contains(QStringLiteral("> Notes stay on your machine.")));
    EXPECT_TRUE(lines.contains(QStringLiteral("![Screenshot](https://cdn.example.org/shots/screen.png)")));
    EXPECT_TRUE(lines.contains(QStringLiteral("| `Ctrl`+`V` | Paste |")));
    EXPECT_FALSE(out.markdown.contains(QStringLiteral("alert")));
    ASSERT_EQ(out.tables.size(), 1u);
    EXPECT_EQ(out.tables[0], (std::vector<MergeRegion>{{2, 0, 3, 0}}));
}

TEST(HtmlToMarkdown, HugeColspansAndCellCountsAreCapped)
{
    const HtmlMarkdown wide = HtmlToMarkdown::convert(
        QStringLiteral("<table><tr><td colspan=\"100000000\">x</td></tr><tr><td>a</td><td>b</td></tr></table>"));
    const QString header = wide.markdown.split(QLatin1Char('\n')).value(0);
    EXPECT_EQ(header.count(QLatin1Char('|')), HtmlToMarkdown::kMaxColspan + 1);
    ASSERT_EQ(wide.tables.size(), 1u);
    EXPECT_EQ(wide.tables[0], (std::vector<MergeRegion>{{0, 0, 0, HtmlToMarkdown::kMaxRegionSpan - 1}}));

    QString many = QStringLiteral("<table>");
    const QString row = QStringLiteral("<tr><td colspan=\"1000\">r</td></tr>");
    for (int i = 0; i < 400; ++i)
        many += row;
    many += QStringLiteral("</table>");
    const HtmlMarkdown capped = HtmlToMarkdown::convert(many);
    EXPECT_TRUE(capped.truncated);
    EXPECT_LE(capped.markdown.count(QLatin1Char('\n')), HtmlToMarkdown::kMaxTableCells / 1000 + 2);
}

TEST(HtmlToMarkdown, MergedCellsOfBareRowsAndSeveralTables)
{
    EXPECT_EQ(HtmlToMarkdown::extractMergedCells(QStringLiteral("<tr><td colspan=2>a</td></tr><tr><td>b</td><td>c</td></tr>")),
              (TableMergeRegions{{{0, 0, 0, 1}}}));
    EXPECT_EQ(HtmlToMarkdown::extractMergedCells(QStringLiteral(
                  "<table><tr><td>a</td></tr></table><table><tr><td rowspan='2'>x</td><td>y</td></tr><tr><td>z</td></tr></table>")),
              (TableMergeRegions{{}, {{0, 0, 1, 0}}}));
    EXPECT_EQ(HtmlToMarkdown::extractMergedCells(QStringLiteral("<tr><td colspan=0>a</td><td colspan=1>b</td></tr>")), (TableMergeRegions{{}}));
}

TEST(HtmlToMarkdown, RichTagTestIsExactAndCaseSensitive)
{
    EXPECT_FALSE(htmlHasRichTags(QStringLiteral("<div><p>plain</p></div>")));
    EXPECT_FALSE(htmlHasRichTags(QStringLiteral("<TABLE><TR><TD>x</TD></TR></TABLE>")));
    EXPECT_TRUE(htmlHasRichTags(QStringLiteral("<p><span style=\"x\">a</span></p>")));
}
