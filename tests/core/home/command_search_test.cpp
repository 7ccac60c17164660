#include "core/commands/command_tables.h"
#include "core/home/command_search.h"

#include <gtest/gtest.h>

using namespace zn;

TEST(CommandSearch, FuzzyScoreRewardsRunsAndWordStarts)
{
    struct Case {
        const char* query;
        const char* target;
        int score;
    };
    const Case cases[] = {
        {"sa", "save", 40},           // s: 10 + 15 at the start; a: 10 + 5 for the run
        {"sa", "file.save", 38},      // s after ".": 25; a: 15; minus (9 - 2) / 3
        {"fs", "file.save", 48},      // f: 25; s after ".": 25; minus 7 / 3
        {"笔记", "新建笔记", 55},     // caseless characters count as word starts
        {"a1", "a1", 55},             // a: 25; 1 caseless after a lower-case letter: 15 + 15
        {"sv", "save", 35},           // s: 25; v after a gap: 10 (no run); minus 2 / 3 = 0
        {"xz", "save", 0},            // not every character found
        {"", "save", 0},
        {"s", "", 0},
        {"e", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxe", 1}, // penalty larger than the score: at least 1
        {"vs", "save", 0},            // order matters
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fuzzyCommandScore(QString::fromUtf8(c.query), QString::fromUtf8(c.target)), c.score)
            << c.query << " / " << c.target;
    }
}

TEST(CommandSearch, RanksByBestOfIdLabelAndKeywords)
{
    CommandRegistry registry;
    initializeCommands(registry);
    const auto all = registry.allCommands();
    const CommandLabelFn english = [](const CommandDef& d) {
        return d.id == u"file.save" ? QStringLiteral("Save") : d.labelKey;
    };

    const auto exact = rankCommands(all, QStringLiteral("  File.Save "), english);
    ASSERT_FALSE(exact.empty());
    EXPECT_EQ(exact.front().id, QStringLiteral("file.save")); // an exact id scores 1000

    // "sa": label 40, id 38 + 100, keyword "save" 40 + 50: the id's 138 counts.
    const auto sa = rankCommands(all, QStringLiteral("sa"), english);
    ASSERT_FALSE(sa.empty());
    EXPECT_EQ(sa.front().id, QStringLiteral("file.save"));

    EXPECT_TRUE(rankCommands(all, QStringLiteral("qqqzzzjj"), english).empty());
    const auto everything = rankCommands(all, QStringLiteral("   "), english);
    ASSERT_EQ(everything.size(), all.size());
    EXPECT_EQ(everything.front().id, all.front().id);
}

TEST(CommandSearch, TooltipAppendsTheShortcutWhenThereIsOne)
{
    CommandRegistry registry;
    initializeCommands(registry);
    EXPECT_EQ(buildTooltipWithShortcut(registry, QStringLiteral("Export"), QStringLiteral("file.export")),
              QStringLiteral("Export (Ctrl+Shift+E)"));
    EXPECT_EQ(buildTooltipWithShortcut(registry, QStringLiteral("Print"), QStringLiteral("file.print")),
              QStringLiteral("Print"));
    EXPECT_EQ(buildTooltipWithShortcut(registry, QStringLiteral("X"), QStringLiteral("no.such")), QStringLiteral("X"));
}
