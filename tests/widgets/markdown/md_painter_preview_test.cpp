// Syntax painting of the source and the HTML of the preview.
#include "core/markdown/md_preview_html.h"
#include "core/markdown/md_syntax_painter.h"

#include <gtest/gtest.h>

namespace zn {
namespace {

QList<MdRunKind> mdKindsOf(const QString& line, bool inFence = false)
{
    QList<MdRunKind> out;
    for (const MdRun& r : paintMarkdownLine(line, inFence))
        out << r.kind;
    return out;
}

QList<MdRun> mdPaintLine(const QString& line)
{
    bool fence = false;
    return paintMarkdownLine(line, fence);
}

TEST(MdSyntaxPainter, LineRulesAndInlineMarks)
{
    using K = MdRunKind;
    const auto runs = mdPaintLine(QStringLiteral("# Title"));
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0], (MdRun{0, 2, K::headingMarker, 0}));
    EXPECT_EQ(runs[1], (MdRun{2, 7, K::heading, 1}));
    EXPECT_EQ(mdKindsOf(QStringLiteral("#tag")), QList<K>{});
    EXPECT_EQ(mdPaintLine(QStringLiteral("####### deep")).last().level, 4);
    EXPECT_EQ(mdKindsOf(QStringLiteral("＃ wide")), (QList<K>{K::headingMarker, K::heading}));
    // A bold pair inside a heading stays heading; inside a bullet item it is bold.
    EXPECT_EQ(mdKindsOf(QStringLiteral("## a **b**")), (QList<K>{K::headingMarker, K::heading}));
    EXPECT_EQ(mdKindsOf(QStringLiteral("- a **b**")), (QList<K>{K::bullet, K::bold}));
    EXPECT_EQ(mdKindsOf(QStringLiteral("- [x] done")), (QList<K>{K::taskMarker, K::taskDoneText}));
    EXPECT_EQ(mdKindsOf(QStringLiteral("+ [ ] plus")), (QList<K>{K::bullet}));
    EXPECT_EQ(mdKindsOf(QStringLiteral("> [!tip] hi")), (QList<K>{K::callout}));
    EXPECT_EQ(mdKindsOf(QStringLiteral("- - -")), (QList<K>{K::rule}));
    EXPECT_EQ(mdKindsOf(QStringLiteral("***")), QList<K>{});
    EXPECT_EQ(mdKindsOf(QStringLiteral("| a | **b** |")),
              (QList<K>{K::tablePipe, K::tableCell, K::tablePipe, K::tableCell, K::tablePipe}));
    EXPECT_EQ(mdKindsOf(QStringLiteral("`a **b**` and $x$")), (QList<K>{K::inlineCode, K::math}));
    EXPECT_EQ(mdKindsOf(QStringLiteral("see [a](b) *i* ~~s~~")), (QList<K>{K::link, K::italic, K::strike}));
}

TEST(MdSyntaxPainter, FencesCarryAcrossLines)
{
    using K = MdRunKind;
    bool fence = false;
    EXPECT_EQ(paintMarkdownLine(QStringLiteral("```cpp"), fence).first().kind, K::fenceLine);
    EXPECT_TRUE(fence);
    QList<K> inside;
    for (const MdRun& r : paintMarkdownLine(QStringLiteral("if x 42 // c **b**"), fence))
        inside << r.kind;
    EXPECT_EQ(inside, (QList<K>{K::codeKeyword, K::code, K::codeNumber, K::code, K::codeComment}));
    paintMarkdownLine(QStringLiteral("```"), fence);
    EXPECT_FALSE(fence);
}

TEST(MdPreview, RendersTheProgramsExtensions)
{
    const QString md = QStringLiteral(
        "# Heading\n\n- [x] done ~~gone~~\n- [ ] open\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n```\ncode $x$ [[not]]\n```\n\n"
        "Inline $a^2$ and \\(b\\), ==hot==, [[Other note|shown]] and `$y$`.\n\n$$\nE=mc^2\n$$\n\n"
        "$$\nx \\tag{A}\n$$\n\n<details>\n<summary>More</summary>\n\nhidden **text**\n</details>\n\n"
        "![Cap;300;align=center](att://pic-1.png) ![web](https://example.com/a.png) ![](kx://asset/b.png)");
    const MdPreviewDocument d = renderMarkdownPreview(md, {});
    EXPECT_TRUE(d.html.contains(QStringLiteral("<h1>Heading</h1>")));
    EXPECT_TRUE(d.html.contains(QStringLiteral("<table>")));
    EXPECT_TRUE(d.html.contains(QStringLiteral("☑ done <span style=\"text-decoration: line-through\">gone</span>")));
    EXPECT_TRUE(d.html.contains(QStringLiteral("☐ open")));
    EXPECT_TRUE(d.html.contains(QStringLiteral("code $x$ [[not]]"))) << "code is left alone";
    ASSERT_EQ(d.formulas.size(), 4);
    EXPECT_EQ(d.formulas[0].latex, QStringLiteral("a^2"));
    EXPECT_FALSE(d.formulas[0].display);
    EXPECT_EQ(d.formulas[1].latex, QStringLiteral("b"));
    EXPECT_EQ(d.formulas[2].latex, QStringLiteral("E=mc^2"));
    EXPECT_TRUE(d.formulas[2].display);
    EXPECT_TRUE(d.html.contains(QStringLiteral("(1)")));
    EXPECT_TRUE(d.html.contains(QStringLiteral("(A)")));
    EXPECT_TRUE(d.html.contains(QStringLiteral("<code>$y$</code>")));
    EXPECT_TRUE(d.html.contains(QStringLiteral("background-color: rgba(255,255,0,0.6)")));
    EXPECT_TRUE(d.html.contains(QStringLiteral("href=\"zn-wiki:Other%20note\"")));
    EXPECT_TRUE(d.html.contains(QStringLiteral(">shown</a>")));
    EXPECT_EQ(d.detailsCount, 1);
    EXPECT_TRUE(d.html.contains(QStringLiteral("zn-details:0")));
    EXPECT_TRUE(d.html.contains(QStringLiteral("More")));
    EXPECT_FALSE(d.html.contains(QStringLiteral("hidden"))) << "a details block starts closed";
    ASSERT_EQ(d.images.size(), 2) << "only the note's own attachments are shown";
    EXPECT_EQ(d.images[0].resourceId, QStringLiteral("pic-1.png"));
    EXPECT_EQ(d.images[1].resourceId, QStringLiteral("b.png"));
    EXPECT_EQ(d.images[0].width, 300);
    EXPECT_TRUE(d.html.contains(QStringLiteral("align=\"center\"")));
    EXPECT_TRUE(d.html.contains(QStringLiteral(">Cap<")));
    EXPECT_FALSE(d.html.contains(QStringLiteral("example.com")));

    MdPreviewOptions open;
    open.expandedDetails = {0};
    open.query = QStringLiteral("HEADING");
    const MdPreviewDocument o = renderMarkdownPreview(md, open);
    EXPECT_TRUE(o.html.contains(QStringLiteral("hidden <strong>text</strong>")));
    EXPECT_TRUE(o.html.contains(QStringLiteral("<h1><span style=\"background-color: rgba(255,255,0,0.6); color: #000000\">"
                                               "Heading</span></h1>")));
}

TEST(MdPreview, RawHtmlCannotScriptOrEmbed)
{
    const MdPreviewDocument d = renderMarkdownPreview(
        QStringLiteral("<u>under</u> <script>alert(1)</script> <iframe src=\"x\"></iframe>"), {});
    EXPECT_TRUE(d.html.contains(QStringLiteral("<u>under</u>")));
    EXPECT_FALSE(d.html.contains(QStringLiteral("<script>")));
    EXPECT_FALSE(d.html.contains(QStringLiteral("<iframe")));
}

} // namespace
} // namespace zn
