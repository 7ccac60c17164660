#include "core/editor/default_edit_commands.h"
#include "core/editor/editor.h"
#include "core/editor/find/find_replace_engine.h"
#include "core/editor/kx_collapsible_block_node.h"
#include "core/editor/kx_table_node.h"
#include "core/editor/snapshot_undo_history.h"
#include "core/editor/text_style_attributions.h"
#include "utils/clock.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace zn {
namespace {

NodePtr findPara(const QString& id, const QString& text) { return std::make_shared<ParagraphNode>(id, AttributedText(text)); }

NodePtr findTable(const QString& id, std::vector<std::vector<QString>> rows)
{
    KXTableNode::Grid grid;
    for (const auto& r : rows) {
        grid.emplace_back();
        for (const auto& c : r)
            grid.back().push_back(AttributedText(c));
    }
    return std::make_shared<KXTableNode>(grid, id);
}

// A document with an editor, a real undo history and the engine over them.
struct FindFixture {
    MutableDocument doc;
    DocumentComposer composer;
    Editor editor;
    ManualClock clock;
    SnapshotUndoHistory history{editor, clock, clock};
    QStringList snapshots;
    int changes = 0;
    FindReplaceEngine engine;

    explicit FindFixture(const std::vector<NodePtr>& nodes)
        : doc(nodes), editor(doc, composer), engine(FindHost{
                                                  .editor = [this] { return &editor; },
                                                  .pushSnapshot =
                                                      [this](const QString& r) {
                                                          snapshots << r;
                                                          history.pushSnapshot(r, true);
                                                      },
                                                  .isRestoring = {},
                                                  .revealMatch = {},
                                                  .documentChanged = [this] { ++changes; },
                                              })
    {
    }
    QString text(const QString& id) const { return doc.nodeAs<TextNode>(id)->text().toPlainText(); }
    QString cell(const QString& id, int r, int c) const { return doc.nodeAs<KXTableNode>(id)->cellAt(r, c).toPlainText(); }
    // "id:start-end" per match, table and collapsible matches with their cell or part.
    QStringList describe() const
    {
        QStringList out;
        for (int i = 0; i < engine.matchCount(); ++i) {
            const auto& m = engine.matches()[size_t(i)];
            if (auto t = engine.tableMatches().value(i, {-1, -1, -1, -1}); t.row >= 0)
                out << QStringLiteral("%1[%2,%3]:%4-%5").arg(m.base.nodeId).arg(t.row).arg(t.col).arg(t.start).arg(t.end);
            else if (engine.collapsibleMatches().contains(i)) {
                const auto c = engine.collapsibleMatches().value(i);
                out << QStringLiteral("%1.%2:%3-%4").arg(m.base.nodeId, c.inTitle ? "title" : "body").arg(c.start).arg(c.end);
            } else
                out << QStringLiteral("%1:%2-%3").arg(m.base.nodeId).arg(m.base.textOffset()).arg(m.extent.textOffset());
        }
        return out;
    }
};

struct FindPatternCase {
    const char* name;
    const char* text;
    const char* query;
    FindOptions options;
    QStringList expected; // "start-end" of every match
};

TEST(FindReplaceEngine, PatternsAndOptionsFindTheRightRanges)
{
    const FindOptions none{};
    const FindOptions cs{.caseSensitive = true};
    const FindOptions ww{.wholeWord = true};
    const FindOptions re{.useRegex = true};
    const FindOptions reWw{.wholeWord = true, .useRegex = true};
    const std::vector<FindPatternCase> cases{
        {"repeated", "abab", "ab", none, {"0-2", "2-4"}},
        {"case folds by default", "Cat cat CAT", "cat", none, {"0-3", "4-7", "8-11"}},
        {"case sensitive", "Cat cat CAT", "cat", cs, {"4-7"}},
        {"whole word", "the cat. concat cat_1", "cat", ww, {"4-7"}},
        {"CJK borders a word", "猫cat猫", "cat", ww, {"1-4"}},
        {"literal dot", "a.b axb", "a.b", none, {"0-3"}},
        {"regex dot", "a.b axb", "a.b", re, {"0-3", "4-7"}},
        {"regex with whole word", "ab1 ab12 xab1", "ab\\d", reWw, {"0-3"}},
        {"multi-line anchors", "one\ntwo", "^t\\w+$", re, {"4-7"}},
        {"empty matches everywhere", "ab", "x*", re, {"0-0", "1-1", "2-2"}},
        {"literal specials", "(a+)+$ done", "(a+)+$", none, {"0-6"}},
        {"no match", "hello", "bye", none, {}},
    };
    for (const auto& c : cases) {
        FindFixture f({findPara("p", QString::fromUtf8(c.text))});
        f.engine.options() = c.options;
        const int n = f.engine.findAll(QString::fromUtf8(c.query));
        QStringList got;
        for (const auto& m : f.engine.matches())
            got << QStringLiteral("%1-%2").arg(m.base.textOffset()).arg(m.extent.textOffset());
        EXPECT_EQ(got, c.expected) << c.name;
        EXPECT_EQ(n, c.expected.size()) << c.name;
        EXPECT_FALSE(f.engine.error()) << c.name;
        EXPECT_EQ(f.engine.currentIndex(), c.expected.isEmpty() ? -1 : 0) << c.name;
    }
}

TEST(FindReplaceEngine, ErrorsLeaveNoMatchesAndClearOnTheNextSearch)
{
    FindFixture f({findPara("p", "a(b")});
    f.engine.options().useRegex = true;
    EXPECT_EQ(f.engine.findAll("("), 0);
    ASSERT_TRUE(f.engine.error());
    EXPECT_TRUE(f.engine.error()->startsWith("Regex error: ")) << f.engine.error()->toStdString();
    EXPECT_GT(f.engine.error()->size(), 13);
    EXPECT_EQ(f.engine.currentIndex(), -1);
    EXPECT_EQ(f.engine.findAll("\\("), 1);
    EXPECT_FALSE(f.engine.error());
}

TEST(FindReplaceEngine, CatastrophicExpressionStopsPromptlyWithAnError)
{
    // Nested quantifiers over a long run that fails at its end backtrack exponentially.
    const QString line = QString(5000, QLatin1Char('a')) + QLatin1Char('b');
    std::vector<NodePtr> nodes;
    for (int i = 0; i < 50; ++i)
        nodes.push_back(findPara(QStringLiteral("p%1").arg(i), line));
    for (const char* pattern : {"(a+)+$", "(a|aa)+$", "^(a+)+$"}) {
        FindFixture f(nodes);
        f.engine.options().useRegex = true;
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(f.engine.findAll(QString::fromLatin1(pattern)), 0) << pattern;
        EXPECT_LT(t.elapsed(), 2000) << pattern;
        ASSERT_TRUE(f.engine.error()) << pattern;
        EXPECT_EQ(*f.engine.error(), findTooComplexText());
        EXPECT_TRUE(f.engine.matches().empty());
        EXPECT_EQ(f.engine.currentIndex(), -1);
        // Replace All of such a pattern changes nothing.
        f.engine.replaceAllMatches(QString::fromLatin1(pattern), "x");
        EXPECT_EQ(f.text("p0"), line);
        EXPECT_TRUE(f.snapshots.isEmpty());
    }
}

TEST(FindReplaceEngine, SearchStopsAtItsTimeBudget)
{
    std::vector<NodePtr> nodes;
    for (int i = 0; i < 200; ++i)
        nodes.push_back(findPara(QStringLiteral("p%1").arg(i), QString(2000, QLatin1Char('a'))));
    FindFixture f(nodes);
    f.engine.options().useRegex = true;
    f.engine.setBudgetMs(0);
    EXPECT_EQ(f.engine.findAll("a"), 0);
    ASSERT_TRUE(f.engine.error());
    EXPECT_EQ(*f.engine.error(), findTooComplexText());
}

TEST(FindReplaceEngine, MatchOrderCoversTablesCollapsiblesListsAndTasksButNotSkippedBlocks)
{
    NodeMetadata ref;
    ref.setAttribution(node_keys::blockType, NamedAttribution::get("ref_block"));
    FindFixture f({
        std::make_shared<NoteHeaderNode>(),
        findPara("a", "x one x"),
        std::make_shared<ParagraphNode>("r", AttributedText("x in a reference"), ref),
        findTable("t", {{"x", "no"}, {"xx", "x"}}),
        std::make_shared<KXCollapsibleBlockNode>(AttributedText("body x"), "c", false, AttributedText("x title")),
        std::make_shared<ListItemNode>("l", ListItemType::unordered, AttributedText("list x")),
        std::make_shared<TaskNode>("k", AttributedText("x task")),
        std::make_shared<ImageNode>("i", "att://x", "x"),
        std::make_shared<NoteFooterNode>(),
    });
    EXPECT_EQ(f.engine.findAll("x"), 10);
    EXPECT_EQ(f.describe(), (QStringList{"a:0-1", "a:6-7", "t[0,0]:0-1", "t[1,0]:0-1", "t[1,0]:1-2", "t[1,1]:0-1",
                                         "c.title:0-1", "c.body:5-6", "l:5-6", "k:0-1"}));
    // A match in a table or a collapsible block selects the whole block.
    f.engine.selectMatch(2);
    EXPECT_EQ(*f.composer.selection(), (DocumentSelection{DocumentPosition::upstream("t"), DocumentPosition::downstream("t")}));
}

TEST(FindReplaceEngine, NavigationWrapsBothWaysAndSelectsTheMatch)
{
    FindFixture f({findPara("p", "abab"), findPara("q", "ab")});
    EXPECT_EQ(f.engine.findAll("ab"), 3);
    EXPECT_EQ(*f.composer.selection(), (DocumentSelection{DocumentPosition::text("p", 0), DocumentPosition::text("p", 2)}));
    EXPECT_EQ(f.engine.navigateMatch(1), 1);
    EXPECT_EQ(f.engine.navigateMatch(1), 2);
    EXPECT_EQ(f.composer.selection()->base.nodeId, "q");
    EXPECT_EQ(f.engine.navigateMatch(1), 0);
    EXPECT_EQ(f.engine.navigateMatch(-1), 2);
    // keepIndex keeps the current match, clamped.
    EXPECT_EQ(f.engine.findAll("ab", true, true), 3);
    EXPECT_EQ(f.engine.currentIndex(), 2);
    EXPECT_EQ(f.engine.findAll("ab"), 3);
    EXPECT_EQ(f.engine.currentIndex(), 0);

    FindFixture none({findPara("p", "zzz")});
    EXPECT_EQ(none.engine.findAll("ab"), 0);
    EXPECT_EQ(none.engine.navigateMatch(1), -1);
    EXPECT_FALSE(none.composer.selection());
}

TEST(FindReplaceEngine, ReplaceWalksThroughTheMatches)
{
    FindFixture f({findPara("p", "cat cat"), std::make_shared<TaskNode>("k", AttributedText("a cat"), true)});
    ASSERT_EQ(f.engine.findAll("cat"), 3);
    f.engine.replaceCurrentMatch("dog");
    EXPECT_EQ(f.text("p"), "dog cat");
    EXPECT_EQ(f.engine.matchCount(), 2);
    EXPECT_EQ(f.engine.currentIndex(), 0);
    EXPECT_EQ(f.composer.selection()->base, DocumentPosition::text("p", 4));
    f.engine.navigateMatch(1);
    f.engine.replaceCurrentMatch("dog");
    EXPECT_EQ(f.text("k"), "a dog");
    EXPECT_TRUE(f.doc.nodeAs<TaskNode>("k")->isComplete());
    // Replacing the last match clamps the index to the new last match.
    EXPECT_EQ(f.engine.matchCount(), 1);
    EXPECT_EQ(f.engine.currentIndex(), 0);
    f.engine.replaceCurrentMatch("dog");
    EXPECT_EQ(f.text("p"), "dog dog");
    EXPECT_EQ(f.engine.currentIndex(), -1);
    EXPECT_EQ(f.snapshots, (QStringList{"_replaceMatch", "_replaceMatch", "_replaceMatch"}));
}

TEST(FindReplaceEngine, ReplaceInATableCellRewritesThatCellOnly)
{
    FindFixture f({findTable("t", {{"a a", "a"}, {"b", "a"}})});
    ASSERT_EQ(f.engine.findAll("a"), 4);
    f.engine.navigateMatch(1);
    f.engine.replaceCurrentMatch("Z");
    EXPECT_EQ(f.cell("t", 0, 0), "a Z");
    EXPECT_EQ(f.cell("t", 0, 1), "a");
    EXPECT_EQ(f.cell("t", 1, 1), "a");
    EXPECT_EQ(f.snapshots, QStringList{"_replaceTableMatch"});
}

TEST(FindReplaceEngine, ReplaceAllIsOneUndoStepOverEveryKindOfBlock)
{
    AttributedText bold("a cat on the cat mat");
    bold.addAttribution(NamedAttribution::get("bold"), 13, 19);
    FindFixture f({
        std::make_shared<ParagraphNode>("p", bold),
        std::make_shared<TaskNode>("k", AttributedText("cat task")),
        findTable("t", {{"cat cat cat", "x"}}),
        std::make_shared<KXCollapsibleBlockNode>(AttributedText("no"), "c", true, AttributedText("cat title")),
    });
    f.history.pushSnapshot("init", true);
    const auto before = f.history.capture();
    int edits = 0;
    f.editor.addListener([&](const std::vector<EditEvent>&) { ++edits; });
    f.engine.replaceAllMatches("cat", "dog");
    EXPECT_EQ(f.text("p"), "a dog on the dog mat");
    EXPECT_EQ(f.text("k"), "dog task");
    EXPECT_EQ(f.cell("t", 0, 0), "dog dog dog");
    EXPECT_EQ(f.doc.nodeAs<KXCollapsibleBlockNode>("c")->titleText().toPlainText(), "dog title");
    EXPECT_EQ(f.snapshots, QStringList{"replaceAll"});
    EXPECT_EQ(edits, 2); // selecting the first match, then the one batch of replacements
    EXPECT_EQ(f.changes, 1);
    EXPECT_EQ(f.engine.matchCount(), 0);
    EXPECT_EQ(f.engine.currentIndex(), -1);
    // The bold run around the replaced word is kept.
    const auto& t = f.doc.nodeAs<TextNode>("p")->text();
    EXPECT_TRUE(t.hasAttributionAt(13, NamedAttribution::get("bold")));
    EXPECT_TRUE(t.hasAttributionAt(19, NamedAttribution::get("bold")));
    EXPECT_FALSE(t.hasAttributionAt(12, NamedAttribution::get("bold")));
    // One undo brings everything back.
    ASSERT_TRUE(f.history.undo());
    EXPECT_TRUE(f.history.capture().describesSameState(before));
    EXPECT_EQ(f.text("p"), "a cat on the cat mat");
    EXPECT_EQ(f.cell("t", 0, 0), "cat cat cat");
}

TEST(FindReplaceEngine, ReplacementsSkipRangesThatNoLongerFit)
{
    FindFixture f({findPara("p", "hello world")});
    ASSERT_EQ(f.engine.findAll("world"), 1);
    // The user shortened the text after the search.
    f.editor.execute(std::make_shared<ReplaceNodeRequest>("p", findPara("p", "hello")));
    f.engine.replaceCurrentMatch("x");
    EXPECT_EQ(f.text("p"), "hello");
    EXPECT_TRUE(f.snapshots.isEmpty());
}

struct FindTestFormula : Placeholder {
    bool equals(const Placeholder& o) const override { return dynamic_cast<const FindTestFormula*>(&o) != nullptr; }
    size_t hash() const override { return 7; }
    QString toString() const override { return QStringLiteral("formula"); }
};

TEST(FindReplaceEngine, OffsetsCountInlinePlaceholders)
{
    // An inline formula before the word must not shift the range that is replaced.
    AttributedText t(QStringLiteral(" then word"));
    t.insertPlaceholder(0, std::make_shared<FindTestFormula>());
    FindFixture f({std::make_shared<ParagraphNode>("p", t)});
    ASSERT_EQ(f.engine.findAll("word"), 1);
    EXPECT_EQ(f.engine.matches()[0].base.textOffset(), 7);
    f.engine.replaceAllMatches("word", "term");
    const auto& out = f.doc.nodeAs<TextNode>("p")->text();
    EXPECT_EQ(out.toPlainText(), QStringLiteral("\uFFFC then term"));
    EXPECT_TRUE(out.placeholderAt(0));
}

TEST(FindReplaceEngine, SelectedTextOnlyInsideOneTextNode)
{
    MutableDocument doc({findPara("p", "hello world"), findPara("q", "x")});
    EXPECT_EQ(FindReplaceEngine::selectedText(doc, DocumentSelection{DocumentPosition::text("p", 6), DocumentPosition::text("p", 11)}),
              std::optional<QString>("world"));
    EXPECT_EQ(FindReplaceEngine::selectedText(doc, DocumentSelection{DocumentPosition::text("p", 11), DocumentPosition::text("p", 6)}),
              std::optional<QString>("world"));
    EXPECT_FALSE(FindReplaceEngine::selectedText(doc, DocumentSelection{DocumentPosition::text("p", 6), DocumentPosition::text("q", 1)}));
    EXPECT_FALSE(FindReplaceEngine::selectedText(doc, DocumentSelection::collapsed(DocumentPosition::text("p", 3))));
    EXPECT_FALSE(FindReplaceEngine::selectedText(doc, std::nullopt));
}

} // namespace
} // namespace zn
