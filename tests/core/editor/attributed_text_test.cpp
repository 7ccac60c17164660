#include "core/editor/attributed_text.h"
#include "core/editor/text_style_attributions.h"

#include <gtest/gtest.h>

#include <thread>

using namespace zn;

namespace {

AttributionPtr bold() { return NamedAttribution::get(QStringLiteral("bold")); }
AttributionPtr italics() { return NamedAttribution::get(QStringLiteral("italics")); }

std::vector<std::pair<int, int>> ranges(const AttributedText& t, const AttributionPtr& a)
{
    std::vector<std::pair<int, int>> out;
    for (const auto& s : t.spans().getAttributionSpans(a))
        out.emplace_back(s.start, s.end);
    return out;
}

using Ranges = std::vector<std::pair<int, int>>;

} // namespace

// Bold over "bcd" of "abcdef" (1..3), then an insertion of "X" at each interesting offset.
TEST(AttributedText, InsertionAtSpanEdgesOnlyGrowsSpansWhoseStyleIsTyped)
{
    struct Case {
        int offset;
        bool typedBold;
        Ranges expected;
    };
    const Case cases[] = {
        {0, false, {{2, 4}}},         // before the span: it moves
        {1, false, {{2, 4}}},         // at its start: the new char is not bold
        {1, true, {{1, 4}}},          // at its start, typed bold: merges
        {2, false, {{1, 1}, {3, 4}}}, // inside: cut around the plain char
        {2, true, {{1, 4}}},          // inside, typed bold: one span
        {4, false, {{1, 3}}},         // right after its end: unchanged
        {4, true, {{1, 4}}},          // right after its end, typed bold: grows
        {6, false, {{1, 3}}},         // at the end of the text
    };
    for (const auto& c : cases) {
        AttributedText t(QStringLiteral("abcdef"));
        t.addAttribution(bold(), 1, 3);
        t.insertString(c.offset, QStringLiteral("X"), c.typedBold ? AttributionSet{bold()} : AttributionSet{});
        EXPECT_EQ(ranges(t, bold()), c.expected) << "offset " << c.offset << " bold " << c.typedBold;
        EXPECT_TRUE(t.isConsistent());
    }
}

TEST(AttributedText, DeletionShrinksDropsAndMergesSpans)
{
    struct Case {
        int start, end;
        Ranges expected;
    };
    // "abcdefgh", bold 1..2 and 5..6.
    const Case cases[] = {
        {0, 1, {{0, 1}, {4, 5}}},   // before: shift
        {1, 3, {{3, 4}}},           // the first span gone whole
        {2, 4, {{1, 1}, {3, 4}}},   // tail of the first span and part of the gap
        {3, 5, {{1, 4}}},           // the gap removed: the spans touch and merge
        {6, 8, {{1, 2}, {5, 5}}},   // tail of the second span
        {0, 8, {}},                 // everything
    };
    for (const auto& c : cases) {
        AttributedText t(QStringLiteral("abcdefgh"));
        t.addAttribution(bold(), 1, 2);
        t.addAttribution(bold(), 5, 6);
        t.removeRegion(c.start, c.end);
        EXPECT_EQ(ranges(t, bold()), c.expected) << c.start << ".." << c.end;
        EXPECT_TRUE(t.isConsistent());
    }
}

TEST(AttributedText, EqualNeighbouringSpansMergeAndDifferentValuesConflict)
{
    AttributedText t(QStringLiteral("0123456789"));
    t.addAttribution(bold(), 0, 2);
    t.addAttribution(bold(), 3, 5);
    EXPECT_EQ(ranges(t, bold()), (Ranges{{0, 5}}));

    auto red = std::make_shared<KxTextColorAttribution>(QStringLiteral("#FF0000"));
    auto red2 = std::make_shared<KxTextColorAttribution>(QStringLiteral("#FF0000"));
    auto blue = std::make_shared<KxTextColorAttribution>(QStringLiteral("#0000FF"));
    t.addAttribution(red, 0, 3);
    t.addAttribution(red2, 4, 4); // a different object of equal value merges
    EXPECT_EQ(t.spans().getAttributionSpans(red).size(), 1u);
    EXPECT_EQ(t.spans().getAttributionSpans(red).front().end, 4);

    const auto before = t;
    EXPECT_THROW(t.addAttribution(blue, 4, 6), IncompatibleOverlappingAttributionsException);
    EXPECT_EQ(t, before); // nothing changed by the failed add
    t.addAttribution(blue, 5, 6); // touching a different colour is no conflict
    t.addAttribution(blue, 2, 3, /*overwrite=*/true);
    EXPECT_EQ(ranges(t, red), (Ranges{{0, 1}, {4, 4}}));
    EXPECT_EQ(ranges(t, blue), (Ranges{{2, 3}, {5, 6}}));
    EXPECT_TRUE(t.isConsistent());
}

TEST(AttributedText, QueriesAtOffsetAndOverRange)
{
    AttributedText t(QStringLiteral("hello world"));
    t.addAttribution(bold(), 0, 4);
    t.addAttribution(italics(), 4, 6);
    auto link = std::make_shared<LinkAttribution>(QStringLiteral("https://a.example"));
    t.addAttribution(link, 6, 10);

    EXPECT_TRUE(t.getAllAttributionsAt(4) == (AttributionSet{bold(), italics()}));
    EXPECT_TRUE(t.getAllAttributionsAt(5) == (AttributionSet{italics()}));
    EXPECT_TRUE(t.hasAttributionAt(10, std::make_shared<LinkAttribution>(QStringLiteral("https://a.example"))));
    EXPECT_FALSE(t.hasAttributionAt(10, std::make_shared<LinkAttribution>(QStringLiteral("https://b.example"))));

    auto inRange = t.getAttributionSpansInRange(nullptr, 3, 5);
    ASSERT_EQ(inRange.size(), 2u);
    EXPECT_EQ(inRange[0].attribution->id(), QStringLiteral("bold"));
    auto cut = t.getAttributionSpansInRange([](const Attribution& a) { return a.id() == QLatin1String("link"); },
                                            0, 7, /*resize=*/true);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].start, 6);
    EXPECT_EQ(cut[0].end, 7);

    const auto markers = t.spans().markers();
    ASSERT_EQ(markers.size(), 6u);
    EXPECT_TRUE(markers[1].isStart()); // italics starts at 4 before bold ends at 4
    EXPECT_EQ(markers[1].offset, 4);
    EXPECT_TRUE(markers[2].isEnd());
}

TEST(AttributedText, PlaceholdersTakeOnePositionAndTravelWithEdits)
{
    auto formula = std::make_shared<InlineMathPlaceholder>(QStringLiteral("x^2"));
    // "a" formula "b" built as the draft reader builds it.
    AttributedText t(QStringLiteral("ab"), {}, {{1, formula}});
    EXPECT_EQ(t.toPlainText(), QString(QStringLiteral("a") + QChar(0xFFFC) + QStringLiteral("b")));
    EXPECT_EQ(t.length(), 3);
    EXPECT_EQ(t.textWithoutPlaceholders(), QStringLiteral("ab"));
    t.addAttribution(bold(), 0, 2);

    t.insertString(0, QStringLiteral("zz"));
    ASSERT_TRUE(t.placeholderAt(3));
    EXPECT_TRUE(placeholdersEqual(t.placeholderAt(3), std::make_shared<InlineMathPlaceholder>(QStringLiteral("x^2"))));
    EXPECT_EQ(ranges(t, bold()), (Ranges{{2, 4}}));

    AttributedText copy = t.copyText(3, 5);
    EXPECT_TRUE(copy.placeholderAt(0));
    EXPECT_EQ(ranges(copy, bold()), (Ranges{{0, 1}}));

    t.removeRegion(3, 4); // the placeholder itself
    EXPECT_TRUE(t.placeholders().empty());
    EXPECT_EQ(t.toPlainText(), QStringLiteral("zzab"));
    EXPECT_TRUE(t.isConsistent());

    // A U+FFFC without a placeholder is an ordinary character.
    auto plain = AttributedText::fromPlainText(QString(QChar(0xFFFC)));
    EXPECT_FALSE(plain.placeholderAt(0));
    EXPECT_NE(plain, AttributedText(QString(), {}, {{0, formula}}));
}

TEST(AttributedText, CopyKeepsEveryAttributionAndIsIndependent)
{
    AttributedText t(QStringLiteral("abcdef"));
    t.addAttribution(bold(), 0, 5);
    t.addAttribution(std::make_shared<KxHighlightAttribution>(QStringLiteral("#FFEB3B")), 2, 3);
    AttributedText copy = t;
    EXPECT_EQ(copy, t);
    copy.removeAttribution(bold(), 0, 5);
    EXPECT_TRUE(t.hasAttributionAt(0, bold()));
    EXPECT_NE(copy, t);

    AttributedText joined = t.copyText(0, 3).copyAndAppend(t.copyText(3));
    EXPECT_EQ(joined, t); // cut and re-joined spans merge back
}

TEST(TextStyleAttributions, ValueSemantics)
{
    EXPECT_TRUE(KxFontSizeAttribution(1.2).equals(KxFontSizeAttribution(1.2)));
    EXPECT_FALSE(KxFontSizeAttribution(1.2).equals(KxFontSizeAttribution(1.20000001)));
    EXPECT_FALSE(KxFontSizeAttribution(std::nan("")).equals(KxFontSizeAttribution(std::nan(""))));
    EXPECT_EQ(KxFontSizeAttribution(1.0).toString(), QStringLiteral("KxFontSizeAttribution(1.0)"));
    EXPECT_EQ(KxFontSizeAttribution(1.25).toString(), QStringLiteral("KxFontSizeAttribution(1.25)"));
    EXPECT_FALSE(KxHighlightAttribution(QStringLiteral("#ffeb3b")).equals(KxHighlightAttribution(QStringLiteral("#FFEB3B"))));
    EXPECT_EQ(KxHighlightAttribution(QStringLiteral("#FFEB3B")).hash(), KxHighlightAttribution(QStringLiteral("#FFEB3B")).hash());
    EXPECT_FALSE(KxHighlightAttribution(QStringLiteral("#FFEB3B")).equals(KxTextColorAttribution(QStringLiteral("#FFEB3B"))));

    WikiLinkAttribution wiki(QStringLiteral("Note"));
    NamedAttribution named(QStringLiteral("WikiLink"));
    EXPECT_EQ(wiki.id(), QStringLiteral("WikiLink"));
    EXPECT_FALSE(wiki.equals(named));
    EXPECT_FALSE(named.equals(wiki));
    EXPECT_TRUE(wiki.equals(WikiLinkAttribution(QStringLiteral("Note"))));

    WikiSyntaxAttribution a, b;
    EXPECT_FALSE(a.equals(b));
    EXPECT_TRUE(wikiSyntaxAttr()->equals(*wikiSyntaxAttr()));
    EXPECT_TRUE(KxMathInlineAttribution(QStringLiteral("x")).canMergeWith(KxMathInlineAttribution(QStringLiteral("x"))));
    EXPECT_FALSE(KxMathInlineAttribution(QStringLiteral("x")).canMergeWith(KxMathInlineAttribution(QStringLiteral("y"))));
}

// Documents copied to workers read named attributions there while the UI thread does too.
TEST(NamedAttribution, SharedInstancesFromManyThreads)
{
    constexpr int kThreads = 4;
    constexpr int kIds = 300;
    std::vector<std::vector<AttributionPtr>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &got] {
            for (int i = 0; i < kIds; ++i)
                got[size_t(t)].push_back(NamedAttribution::get(QStringLiteral("thread_test_%1").arg(i)));
        });
    for (auto& th : threads)
        th.join();
    for (int t = 1; t < kThreads; ++t)
        for (int i = 0; i < kIds; ++i)
            ASSERT_EQ(got[size_t(t)][size_t(i)], got[0][size_t(i)]) << "id " << i;
}
