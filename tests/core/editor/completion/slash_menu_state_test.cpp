#include "../ops/ops_fixture.h"
#include "core/editor/completion/slash_menu_state.h"
#include "core/editor_shell/insert_menu_items.h"

using namespace zn;
using namespace zn::test;

namespace {

TEST(SlashMenuState, OpensOnlyForASlashAtTheStartOfAParagraph)
{
    struct Case {
        const char* text;
        int caret;
        bool opens;
        const char* query;
    } cases[] = {
        {"/", 1, true, ""},       {"/tab", 4, true, "tab"},  {"/ta|rest", 3, true, "ta"},
        {"a/", 2, false, ""},     {" /", 2, false, ""},      {"/ta b", 5, false, ""},
        {"/é", 2, false, ""},     {"/tab", 0, false, ""},
    };
    for (const auto& c : cases) {
        OpsSession s({p("a", QString::fromUtf8(c.text))});
        s.caret("a", c.caret);
        const auto t = slashTriggerAt(s.doc, s.composer.selection());
        EXPECT_EQ(t.has_value(), c.opens) << c.text;
        if (t) {
            EXPECT_EQ(t->query, QString::fromLatin1(c.query)) << c.text;
        }
    }
    // Lists and tasks never open it; an expanded selection neither.
    OpsSession l({ListItemNode::unordered("l", AttributedText("/")), std::make_shared<TaskNode>("t", AttributedText("/"))});
    l.caret("l", 1);
    EXPECT_FALSE(slashTriggerAt(l.doc, l.composer.selection()));
    l.caret("t", 1);
    EXPECT_FALSE(slashTriggerAt(l.doc, l.composer.selection()));
    OpsSession x({p("a", "/ab")});
    x.select("a", 1, "a", 3);
    EXPECT_FALSE(slashTriggerAt(x.doc, x.composer.selection()));
}

TEST(SlashMenuState, KeysWrapAndTheHighlightFollowsTheFilter)
{
    OpsSession s({p("a", "/")});
    SlashMenuState m;
    s.caret("a", 1);
    ASSERT_TRUE(m.onSelectionChanged(s.doc, s.composer.selection()));
    const int all = int(insertMenuItems().size());
    EXPECT_EQ(m.selectedIndex(), 0);
    EXPECT_TRUE(m.onKey(Qt::Key_Up).consumed);
    EXPECT_EQ(m.selectedIndex(), all - 1); // wraps to the bottom
    EXPECT_TRUE(m.onKey(Qt::Key_Down).refresh);
    EXPECT_EQ(m.selectedIndex(), 0);
    m.onKey(Qt::Key_Down);
    m.onKey(Qt::Key_Down);
    // A query that still leaves more rows than the highlight keeps it ("o" matches many).
    s.doc.replaceNode("a", p("a", "/o"));
    s.caret("a", 2);
    ASSERT_TRUE(m.onSelectionChanged(s.doc, s.composer.selection()));
    ASSERT_GT(filterInsertMenuItems("o").size(), 2u);
    EXPECT_EQ(m.selectedIndex(), 2);
    // Only one row left: back to the top.
    s.doc.replaceNode("a", p("a", "/table"));
    s.caret("a", 6);
    ASSERT_TRUE(m.onSelectionChanged(s.doc, s.composer.selection()));
    EXPECT_EQ(m.selectedIndex(), 0);
    const auto enter = m.onKey(Qt::Key_Return);
    ASSERT_TRUE(enter.apply);
    EXPECT_EQ(*enter.apply, "table");
}

TEST(SlashMenuState, EmptyListEscapeAndSpaceClose)
{
    OpsSession s({p("a", "/zzz")});
    SlashMenuState m;
    s.caret("a", 4);
    ASSERT_TRUE(m.onSelectionChanged(s.doc, s.composer.selection())); // open, showing "no match"
    EXPECT_TRUE(m.onKey(Qt::Key_Down).consumed);                     // arrows swallowed
    const auto tab = m.onKey(Qt::Key_Tab);
    EXPECT_TRUE(tab.consumed && tab.close && !tab.apply);
    EXPECT_FALSE(m.isOpen());
    ASSERT_TRUE(m.onSelectionChanged(s.doc, s.composer.selection()));
    const auto space = m.onKey(Qt::Key_Space);
    EXPECT_TRUE(space.close);
    EXPECT_FALSE(space.consumed); // the space is typed
    ASSERT_TRUE(m.onSelectionChanged(s.doc, s.composer.selection()));
    EXPECT_TRUE(m.onKey(Qt::Key_Escape).consumed);
    EXPECT_FALSE(m.isOpen());
    EXPECT_FALSE(m.onKey(Qt::Key_Down).consumed); // closed: nothing is taken
}

TEST(SlashMenuState, ChoosingRemovesTheCommandKeepsTheRestAndTheHeading)
{
    AttributedText t("/taxyz");
    t.addAttribution(named("bold"), 3, 5);  // after the caret: moves with its text
    t.addAttribution(named("italics"), 1, 4); // meets the removed range: dropped whole
    NodeMetadata m;
    m.set(node_keys::kxHeadingLevel, 2);
    OpsSession s({std::make_shared<ParagraphNode>("h", t, m)});
    s.caret("h", 3);
    ASSERT_TRUE(removeSlashCommandText(s.editor, "h"));
    const auto h = s.doc.nodeAs<ParagraphNode>("h");
    EXPECT_EQ(h->text().toPlainText(), "xyz");
    EXPECT_TRUE(h->text().hasAttributionAt(0, named("bold")));
    EXPECT_FALSE(h->text().hasAttributionAt(0, named("italics")));
    EXPECT_EQ(h->metadata().value(node_keys::kxHeadingLevel).toInt(), 2);
    EXPECT_EQ(s.composer.selection()->extent, DocumentPosition::text("h", 0));
    EXPECT_FALSE(removeSlashCommandText(s.editor, "missing"));
}

} // namespace
