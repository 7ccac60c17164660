#include "core/editor/mutable_document.h"
#include "core/editor/codec/text_style_helpers.h"
#include "core/editor_shell/scroll_targets.h"

#include <gtest/gtest.h>

using namespace zn;

namespace {

NodePtr para(const QString& id, const QString& text, NodeMetadata meta = {})
{
    return std::make_shared<ParagraphNode>(id, AttributedText(text), std::move(meta));
}

NodePtr heading(const QString& id, const QString& text, int level)
{
    return para(id, text, NodeMetadata{{QStringLiteral("kxHeadingLevel"), level}});
}

} // namespace

TEST(ScrollTargets, FindsABlockByIdAnchorAffixThenHeadingText)
{
    MutableDocument doc({para("intro", "Text with an anchor ^abc"), para("n_123_abc", "suffix id"),
                         heading("h1", "Plan", 1), para("abc", "exact id"), heading("h2", "Zeta", 2)});
    EXPECT_EQ(findBlockByRef(doc, "abc"), "abc");
    EXPECT_EQ(findBlockByRef(doc, "^abc"), "abc");
    EXPECT_EQ(findBlockByRef(doc, ""), std::nullopt);
    EXPECT_EQ(findBlockByRef(doc, "^"), std::nullopt);

    MutableDocument noExact({para("intro", "Text with an anchor ^abc"), para("n_123_abc", "suffix id")});
    EXPECT_EQ(findBlockByRef(noExact, "abc"), "intro"); // the anchor text beats the id suffix
    MutableDocument suffixOnly({para("p", "plain"), para("n_123_abc", "suffix id")});
    EXPECT_EQ(findBlockByRef(suffixOnly, "^abc"), "n_123_abc");
    EXPECT_EQ(findBlockByRef(doc, "zeta"), "h2"); // a heading by text, any letter case
}

TEST(ScrollTargets, FindsTasksByTextOrItsFirstTwentyCharacters)
{
    MutableDocument doc({para("a", "unrelated"), std::make_shared<TaskNode>("t", AttributedText("Buy milk and bread for the week"), false)});
    EXPECT_EQ(findBlockByTaskText(doc, "milk and bread"), "t");
    // Thirty characters whose first twenty still match the task.
    EXPECT_EQ(findBlockByTaskText(doc, "Buy milk and bread f -- edited"), "t");
    EXPECT_EQ(findBlockByTaskText(doc, ""), std::nullopt);
    EXPECT_EQ(findBlockByTaskText(doc, "   "), std::nullopt);
}

TEST(ScrollTargets, FindsHeadingsByIndex)
{
    MutableDocument doc({para("p", "body"), heading("h1", "One", 1), para("q", "more"), heading("h2", "Two", 3)});
    EXPECT_EQ(findHeadingByIndex(doc, 0), "h1");
    EXPECT_EQ(findHeadingByIndex(doc, -5), "h1");
    EXPECT_EQ(findHeadingByIndex(doc, 1), "h2");
    EXPECT_EQ(findHeadingByIndex(doc, 2), std::nullopt);
    EXPECT_EQ(headingLevelOf(doc, "h2"), 3);
    EXPECT_EQ(headingLevelOf(doc, "p"), std::nullopt);
}
