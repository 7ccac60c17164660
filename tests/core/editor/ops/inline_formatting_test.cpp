#include "ops_fixture.h"

using namespace zn;
using namespace zn::test;

TEST(InlineToggles, CaretTogglesStartFromTheCharacterBeforeTheCaret)
{
    OpsSession s({styled("a", "bold", named("bold"), 0, 3), p("b", "plain")});
    s.caret("a", 0);
    s.ops->toggleInlineAttribution(named("italics"));
    EXPECT_TRUE(s.prefs("bold"));
    EXPECT_TRUE(s.prefs("italics"));

    s.caret("b", 5);
    s.ops->toggleInlineAttribution(named("bold"));
    EXPECT_TRUE(s.prefs("bold"));
    s.ops->toggleInlineAttribution(named("bold")); // starts again from the text, not the preferences
    EXPECT_TRUE(s.prefs("bold"));
    s.ops->toggleInlineAttribution(named("italics"));
    EXPECT_FALSE(s.prefs("bold"));
    EXPECT_TRUE(s.prefs("italics"));
    EXPECT_TRUE(s.snapshots.isEmpty());
    EXPECT_FALSE(s.ops->lastFormatEditAt);
    ASSERT_FALSE(s.published.empty());
    EXPECT_TRUE(s.published.back().italics);
    EXPECT_EQ(s.published.back().headingLevel, 0);
}

TEST(InlineToggles, RangeTogglesAddOverMixedTextAndRemoveWhenAllApplied)
{
    OpsSession s({styled("a", "abcd", named("bold"), 0, 1), p("b", "efgh"), p("c", "ijkl")});
    // From the middle of the first paragraph to offset 0 of the third: the third has no range.
    s.select("a", 1, "c", 0);
    s.ops->toggleInlineAttribution(named("bold"));
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(s.has("a", i, "bold")) << i;
        EXPECT_TRUE(s.has("b", i, "bold")) << i;
        EXPECT_FALSE(s.has("c", i, "bold")) << i;
    }
    EXPECT_EQ(s.snapshots, QStringList{"formatting"});
    EXPECT_TRUE(s.ops->lastFormatEditAt);
    s.ops->toggleInlineAttribution(named("bold"));
    EXPECT_TRUE(s.has("a", 0, "bold"));
    EXPECT_FALSE(s.has("a", 1, "bold"));
    EXPECT_FALSE(s.has("b", 3, "bold"));
}

TEST(InlineToggles, ColourTogglesReplaceOrRemoveTheirKind)
{
    const auto red = std::make_shared<KxTextColorAttribution>("F44336");
    const auto blue = std::make_shared<KxTextColorAttribution>("2196F3");
    AttributedText mixed("redblue");
    mixed.addAttribution(red, 0, 2);
    mixed.addAttribution(blue, 3, 6);
    OpsSession s({styled("a", "red", red, 0, 2), std::make_shared<ParagraphNode>("b", mixed)});
    s.caret("a", 3);
    s.ops->toggleColorAttribution(red);
    EXPECT_TRUE(s.composer.preferences().currentAttributions().isEmpty());
    s.ops->toggleColorAttribution(blue);
    EXPECT_TRUE(s.composer.preferences().currentAttributions().contains(blue));
    EXPECT_FALSE(s.composer.preferences().currentAttributions().contains(red));

    s.select("a", 0, "a", 3);
    s.ops->toggleColorAttribution(red); // wholly red: removed
    EXPECT_FALSE(s.text("a")->text().hasAttributionAt(1, red));
    s.select("b", 0, "b", 7);
    s.ops->toggleColorAttribution(red); // partly red, partly blue: all red
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(s.text("b")->text().hasAttributionAt(i, red)) << i;
        EXPECT_FALSE(s.text("b")->text().hasAttributionAt(i, blue)) << i;
    }

    // Last used colours: the default first, at most three recent ones.
    s.ops->toggleTextColorLastUsed();
    EXPECT_EQ(s.ops->recentTextColors, QStringList{"F44336"});
    for (const char* hex : {"000001", "000002", "000003"}) {
        s.ops->lastTextColorHex = QString::fromLatin1(hex);
        s.ops->toggleTextColorLastUsed();
    }
    EXPECT_EQ(s.ops->recentTextColors, (QStringList{"000003", "000002", "000001"}));
}

TEST(InlineToggles, SuperscriptReplacesSubscript)
{
    OpsSession s({styled("a", "x2y", named("subscript"), 1, 1)});
    s.select("a", 0, "a", 3);
    s.ops->toggleSuperSubscript(true);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(s.has("a", i, "superscript"));
        EXPECT_FALSE(s.has("a", i, "subscript"));
    }
    s.ops->toggleSuperSubscript(true);
    EXPECT_FALSE(s.has("a", 1, "superscript"));
}

TEST(InlineToggles, SelectionOverOnlyAnImageRecordsOnlyForTheInlineToggle)
{
    OpsSession s({std::make_shared<ImageNode>("i", "a.png"), p("b", "x")});
    s.composer.setSelectionWithReason(DocumentSelection{DocumentPosition::upstream("i"), DocumentPosition::downstream("i")});
    s.ops->toggleColorAttribution(std::make_shared<KxHighlightAttribution>("FFEB3B"));
    EXPECT_TRUE(s.snapshots.isEmpty());
    s.ops->toggleInlineAttribution(named("bold"));
    EXPECT_EQ(s.snapshots, QStringList{"formatting"});
}

TEST(ClearFormatting, RemovesOneKindAroundTheCaretOrOverTheRange)
{
    const auto yellow = std::make_shared<KxHighlightAttribution>("FFEB3B");
    OpsSession s({styled("a", "one word two", yellow, 4, 7), p("b", "plain")});
    s.caret("a", 8); // right after the run
    s.ops->removeAttributionOfType(AttributionKind::highlight);
    for (int i = 4; i <= 7; ++i)
        EXPECT_FALSE(s.text("a")->text().hasAttributionAt(i, yellow));
    EXPECT_EQ(s.snapshots, QStringList{"formatting"});
    s.select("b", 0, "b", 5);
    s.ops->lastFormatEditAt.reset();
    s.ops->removeAttributionOfType(AttributionKind::textColor);
    EXPECT_EQ(s.snapshots.size(), 2); // requested even when nothing changes
    EXPECT_FALSE(s.ops->lastFormatEditAt);
}

TEST(ClearFormatting, TurnsBlocksPlainAndKeepsFormulas)
{
    AttributedText h("Heading");
    h.addAttribution(named("h2_body"), 0, 6);
    h.addAttribution(named("bold"), 0, 6);
    h.addAttribution(named("math_inline"), 0, 1);
    h.addAttribution(std::make_shared<LinkAttribution>("https://x"), 2, 3);
    OpsSession s({std::make_shared<ParagraphNode>("h", h, meta({{node_keys::kxHeadingLevel, 2}})),
                  std::make_shared<TaskNode>("t", AttributedText("task"))});
    s.doc.registries().setTaskReminder("t", TaskReminderData{1000, 5});
    s.select("h", 3, "t", 2);
    s.ops->clearInlineFormatting();
    const auto hp = s.doc.nodeAs<ParagraphNode>("h");
    EXPECT_FALSE(headingLevelOf(*hp));
    EXPECT_TRUE(s.has("h", 0, "bold"));   // outside the range
    EXPECT_FALSE(s.has("h", 4, "bold"));  // inside
    EXPECT_FALSE(s.has("h", 0, "h2_body")); // heading marks go everywhere
    EXPECT_TRUE(s.has("h", 0, "math_inline"));
    ASSERT_TRUE(s.doc.nodeAs<ParagraphNode>("t"));
    EXPECT_FALSE(s.doc.registries().taskReminder("t"));
    EXPECT_EQ(s.snapshots, QStringList{"clearInlineFormatting"});

    s.caret("h", 1);
    s.composer.preferences().addStyle(named("bold"));
    s.composer.preferences().addStyle(std::make_shared<KxTextColorAttribution>("F44336"));
    s.ops->clearInlineFormatting();
    EXPECT_FALSE(s.prefs("bold"));
    EXPECT_EQ(s.composer.preferences().currentAttributions().size(), 1);
    EXPECT_EQ(s.toasts, QStringList{"Select text to clear formatting"});
}

TEST(ComposerStyles, CaretStylesAndStickyRules)
{
    AttributedText boldRed("ab");
    boldRed.addAttribution(named("bold"), 0, 1);
    boldRed.addAttribution(std::make_shared<KxTextColorAttribution>("F44336"), 0, 1);
    AttributedText link("xlinky");
    link.addAttribution(std::make_shared<LinkAttribution>("https://l"), 1, 4);
    OpsSession s({std::make_shared<ParagraphNode>("a", boldRed), std::make_shared<ParagraphNode>("l", link),
                  std::make_shared<ParagraphNode>("h", AttributedText("Hx"), meta({{node_keys::kxHeadingLevel, 1}}))});
    s.caret("a", 2);
    s.ops->syncComposerStylesAtCaret();
    EXPECT_TRUE(s.prefs("bold"));
    EXPECT_EQ(s.composer.preferences().currentAttributions().size(), 1);
    s.caret("l", 5); // end of the link
    s.ops->syncComposerStylesAtCaret();
    EXPECT_TRUE(s.composer.preferences().currentAttributions().isEmpty());
    s.caret("l", 3); // inside
    s.ops->syncComposerStylesAtCaret();
    EXPECT_EQ(s.composer.preferences().currentAttributions().size(), 1);
    s.caret("h", 1);
    s.ops->syncComposerStylesAtCaret();
    EXPECT_TRUE(s.prefs("h1_body"));

    // A character typed inside a link joins it; a heading is covered whole again.
    AttributedText typed = s.text("l")->text();
    typed.insertString(3, "Z");
    s.editor.execute(std::make_shared<ReplaceNodeRequest>("l", s.text("l")->withText(typed)));
    s.caret("l", 4);
    EXPECT_TRUE(s.ops->applyStickyWebLinkAtCaretIfNeeded("l"));
    EXPECT_FALSE(s.text("l")->text().getAttributionSpansInRange(
                     [](const Attribution& a) { return a.id() == "link"; }, 3, 3).empty());
    s.caret("h", 2);
    EXPECT_TRUE(s.ops->applyStickyHeadingBodyAtCaretIfNeeded("h"));
    EXPECT_TRUE(s.has("h", 0, "h1_body") && s.has("h", 1, "h1_body"));
    EXPECT_FALSE(s.ops->applyStickyHeadingBodyAtCaretIfNeeded("h"));
}

TEST(ComposerStyles, TypedCharacterJoinsAFormulaButASpaceDoesNot)
{
    AttributedText math("abXd");
    math.addAttribution(named("math_inline"), 0, 1);
    math.addAttribution(named("math_inline"), 3, 3);
    AttributedText spaced("ab d");
    spaced.addAttribution(named("math_inline"), 0, 1);
    spaced.addAttribution(named("math_inline"), 3, 3);
    OpsSession s({std::make_shared<ParagraphNode>("m", math), std::make_shared<ParagraphNode>("s", spaced)});
    s.caret("m", 3);
    EXPECT_TRUE(s.ops->applyStickyInlineMathAtCaretIfNeeded("m"));
    EXPECT_TRUE(s.has("m", 2, "math_inline"));
    s.caret("s", 3);
    EXPECT_FALSE(s.ops->applyStickyInlineMathAtCaretIfNeeded("s"));
    // Published formatting of a list item carries no heading level.
    AttributedText u("under");
    u.addAttribution(named("underline"), 0, 4);
    OpsSession t({std::make_shared<ListItemNode>("l", ListItemType::unordered, u)});
    t.caret("l", 3);
    t.ops->syncFormattingToController();
    ASSERT_FALSE(t.published.empty());
    EXPECT_TRUE(t.published.back().underline);
    EXPECT_FALSE(t.published.back().headingLevel);
}

TEST(BlockConversionsStartNumber, StartNumberIsAUserEditWithItsOwnSnapshot)
{
    OpsSession s({ListItemNode::ordered("a", AttributedText("x")), p("b", "y")});
    s.caret("b", 0);
    s.ops->setListStartNumber("a", 5);
    EXPECT_EQ(s.doc.registries().listStartNumber("a"), 5);
    EXPECT_EQ(s.snapshots, QStringList{"listStartNumber"});
    EXPECT_EQ(s.composer.selection()->extent, DocumentPosition::text("a", 0));
    s.ops->setListStartNumber("a", std::nullopt);
    EXPECT_FALSE(s.doc.registries().listStartNumber("a"));
}
