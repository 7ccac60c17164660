#include "core/editor/mutable_document.h"
#include "core/editor/text_style_attributions.h"
#include "widgets/rich_editor/rich_doc_stylesheet.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zn;

namespace {

RichDocStyleInputs inputs(bool lined)
{
    RichDocStyleInputs in;
    in.fontSize = 16;
    in.lineHeight = 1.7;
    in.lined = lined;
    in.fontColorHex = QStringLiteral("222222");
    in.paperColorHex = QStringLiteral("FFFFFF");
    in.lowerTitles = std::make_shared<const QSet<QString>>(QSet<QString>{QStringLiteral("alpha")});
    return in;
}

BlockStyle resolve(const Stylesheet& sheet, const MutableDocument& doc, const QString& id)
{
    const NodePtr n = doc.nodeById(id);
    return sheet.resolve(StyleContext{doc, *n, doc.indexOf(id), blockTypeName(*n)});
}

AttributedText withWikiLink(const QString& target)
{
    AttributedText t(QStringLiteral("link"));
    t.addAttribution(std::make_shared<WikiLinkAttribution>(target), 0, 3);
    return t;
}

} // namespace

TEST(RichDocStylesheet, HeadingsListsAndParagraphsFollowThePaper)
{
    MutableDocument doc({std::make_shared<ParagraphNode>(
                             "h", AttributedText("Title"), NodeMetadata{{QStringLiteral("kxHeadingLevel"), 1}}),
                         std::make_shared<ParagraphNode>("p", AttributedText("Body")),
                         ListItemNode::unordered("li", AttributedText("Item")),
                         std::make_shared<ParagraphNode>("fw", AttributedText(QStringLiteral("＃＃ Wide")))});
    const Stylesheet ruled = buildRichDocStylesheet(inputs(true));
    EXPECT_NEAR(resolve(ruled, doc, "h").padding.top(), 81.6, 1e-9);
    EXPECT_NEAR(resolve(ruled, doc, "h").padding.bottom(), 0, 1e-9);
    EXPECT_NEAR(resolve(ruled, doc, "fw").padding.top(), 81.6, 1e-9); // level 2 from the prefix
    EXPECT_NEAR(resolve(ruled, doc, "p").padding.top(), 0, 1e-9);
    EXPECT_NEAR(resolve(ruled, doc, "p").minHeight, 27.2, 1e-9);

    const Stylesheet plain = buildRichDocStylesheet(inputs(false));
    EXPECT_NEAR(resolve(plain, doc, "h").padding.top(), 54.4, 1e-9);
    EXPECT_NEAR(resolve(plain, doc, "h").padding.bottom(), 13.6, 1e-9);
    EXPECT_NEAR(resolve(plain, doc, "p").padding.top(), 6, 1e-9);
    // List items keep the column width while paragraphs run the full page.
    EXPECT_EQ(resolve(plain, doc, "li").maxWidth, 640);
    EXPECT_TRUE(std::isinf(resolve(plain, doc, "p").maxWidth));
    EXPECT_EQ(resolve(plain, doc, "p").textStyle.color, QColor(0x22, 0x22, 0x22));
}

TEST(RichDocStylesheet, InlineRunsGetHeadingLinkAndColourStyles)
{
    const Stylesheet sheet = buildRichDocStylesheet(inputs(true));
    const TextStyle base;

    const TextStyle h1 = sheet.inlineStyler({NamedAttribution::get(QStringLiteral("h1_body"))}, base);
    EXPECT_DOUBLE_EQ(*h1.fontSize, 32);
    EXPECT_NEAR(*h1.lineHeight, 0.85, 1e-9);
    EXPECT_EQ(*h1.fontWeight, 800);

    const auto known = withWikiLink(QStringLiteral("Alpha#Intro")).getAllAttributionsAt(0);
    const auto unknown = withWikiLink(QStringLiteral("Missing")).getAllAttributionsAt(0);
    const TextStyle k = sheet.inlineStyler(known, base);
    const TextStyle u = sheet.inlineStyler(unknown, base);
    EXPECT_EQ(k.color->alpha(), 255);
    EXPECT_NEAR(u.color->alphaF(), 0.65, 0.01); // a link to a missing note is faded

    const AttributionSet colouredLink{std::make_shared<KxTextColorAttribution>(QStringLiteral("E53935")),
                                      std::make_shared<LinkAttribution>(QStringLiteral("https://example.com"))};
    EXPECT_EQ(*sheet.inlineStyler(colouredLink, base).color, QColor(0xE5, 0x39, 0x35));

    // Plain text is always in the host's text colour.
    EXPECT_EQ(*sheet.inlineStyler({}, base).color, QColor(0x22, 0x22, 0x22));
    const TextStyle hidden = sheet.inlineStyler({std::make_shared<WikiSyntaxAttribution>()}, base);
    EXPECT_EQ(hidden.color->alpha(), 0);
}

namespace {

TEST(ItalicBoundarySpacing, MarksTheLastItalicLetterThatMoreTextFollows)
{
    const AttributionPtr italics = zn::NamedAttribution::get(QStringLiteral("italics"));
    struct Case {
        QString text;
        std::vector<std::pair<int, int>> italicRuns;
        std::vector<int> marked; // offsets carrying the mark; empty: text left as stored
    };
    const Case cases[] = {
        {QStringLiteral("one two three"), {{4, 6}}, {6}},           // middle word
        {QStringLiteral("one two"), {{4, 6}}, {}},                  // ends the paragraph
        {QStringLiteral("ab cd ef"), {{0, 1}, {3, 4}}, {1, 4}},     // each run
        {QStringLiteral("plain"), {}, {}},
    };
    for (const Case& c : cases) {
        zn::AttributedText text(c.text);
        for (const auto& [a, b] : c.italicRuns)
            text.addAttribution(italics, a, b);
        const auto node = std::make_shared<zn::ParagraphNode>(QStringLiteral("p"), text);
        const auto shown = zn::italicBoundarySpacing(*node, text);
        ASSERT_EQ(shown.has_value(), !c.marked.empty()) << c.text.toStdString();
        for (int i = 0; shown && i < text.length(); ++i) {
            const auto at = shown->getAllAttributionsAt(i);
            const bool has = std::any_of(at.begin(), at.end(), [](const zn::AttributionPtr& x) {
                return x->id() == QLatin1String("_kx_italic_trailing");
            });
            EXPECT_EQ(has, std::find(c.marked.begin(), c.marked.end(), i) != c.marked.end())
                << c.text.toStdString() << " @" << i;
        }
        const auto stored = text.getAllAttributionsAt(std::max(0, int(text.length()) - 1));
        EXPECT_TRUE(std::none_of(stored.begin(), stored.end(), [](const zn::AttributionPtr& x) {
            return x->id() == QLatin1String("_kx_italic_trailing");
        }));
    }
    // Only paragraphs.
    zn::AttributedText text(QStringLiteral("ab cd"));
    text.addAttribution(italics, 0, 1);
    EXPECT_FALSE(zn::italicBoundarySpacing(*zn::ListItemNode::unordered(QStringLiteral("l"), text), text));
}

} // namespace
