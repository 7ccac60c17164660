#include "editing_fixture.h"

#include <QDir>
#include <QImage>

using namespace zn;
using namespace zn::test;

namespace {

struct KeyCase {
    const char* name;
    std::vector<NodePtr> nodes;
    QString caretNode;
    int caretOffset;
    std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
    QString expected;
};

void runCases(const std::vector<KeyCase>& cases)
{
    for (const auto& c : cases) {
        EditingSession s(c.nodes);
        s.setCaret(c.caretNode, c.caretOffset);
        for (const auto& [key, mods] : c.keys)
            s.key(key, mods, key == Qt::Key_Return ? QStringLiteral("\r") : QString());
        s.settle();
        EXPECT_EQ(s.state(), c.expected) << c.name;
        s.invariants();
    }
}

const auto none = Qt::NoModifier;

} // namespace

TEST(EditingKeys, EnterInEveryBlockKindAtStartMiddleAndEnd)
{
    runCases({
        {"paragraph middle", {para("a", "abc")}, "a", 1, {{Qt::Key_Return, none}}, "P'a' P'|bc'"},
        {"paragraph start", {para("a", "abc")}, "a", 0, {{Qt::Key_Return, none}}, "P'' P'|abc'"},
        {"paragraph end", {para("a", "abc")}, "a", 3, {{Qt::Key_Return, none}}, "P'abc' P'|'"},
        {"bullet end", {bullet("a", "x")}, "a", 1, {{Qt::Key_Return, none}}, "UL0'x' UL0'|'"},
        {"empty bullet ends the list", {bullet("a", "")}, "a", 0, {{Qt::Key_Return, none}}, "P'|'"},
        {"task end makes a new task", {task("a", "do", false, 2)}, "a", 2, {{Qt::Key_Return, none}}, "T2'do' T2'|'"},
        {"task end with Shift", {task("a", "do")}, "a", 2, {{Qt::Key_Return, Qt::ShiftModifier}}, "T0'do' T0'|'"},
        {"task middle splits", {task("a", "do")}, "a", 1, {{Qt::Key_Return, none}}, "T0'd' T0'|o'"},
        {"empty task ends the list", {task("a", "")}, "a", 0, {{Qt::Key_Return, none}}, "P'|'"},
        {"heading middle", {heading("a", "Title", 2)}, "a", 2, {{Qt::Key_Return, none}}, "H2'Ti' P'|tle'"},
        {"heading start", {heading("a", "Title", 2)}, "a", 0, {{Qt::Key_Return, none}}, "H2'' P'|Title'"},
        {"heading end", {heading("a", "Title", 1)}, "a", 5, {{Qt::Key_Return, none}}, "H1'Title' P'|'"},
        {"empty heading becomes body", {heading("a", "", 3)}, "a", 0, {{Qt::Key_Return, none}}, "P'|'"},
        {"quote end continues", {quote("a", "q")}, "a", 1, {{Qt::Key_Return, none}}, "Q'q' Q'|'"},
        {"quote middle", {quote("a", "qr")}, "a", 1, {{Qt::Key_Return, none}}, "Q'q' Q'|r'"},
        {"empty quote ends it", {quote("a", "")}, "a", 0, {{Qt::Key_Return, none}}, "P'|'"},
        {"code middle", {code("a", "ab")}, "a", 1, {{Qt::Key_Return, none}}, "CODE'a\n|b'"},
        {"code start", {code("a", "ab")}, "a", 0, {{Qt::Key_Return, none}}, "CODE'\n|ab'"},
        {"code end", {code("a", "ab")}, "a", 2, {{Qt::Key_Return, none}}, "CODE'ab\n|'"},
        {"diagram jumps to the next block", {special("a", "diagram", "graph"), para("b", "x")}, "a", 2,
         {{Qt::Key_Return, none}}, "DIAGRAM'graph' P'|x'"},
        {"diagram at the end stays", {special("a", "diagram", "graph")}, "a", 2, {{Qt::Key_Return, none}},
         "DIAGRAM'gr|aph'"},
        {"caption jumps to the paragraph after it", {special("c", "image_caption", "cap"), para("n", "next")}, "c", 3,
         {{Qt::Key_Return, none}}, "IMAGE_CAPTION'cap' P'|next'"},
        {"caption at the end opens a paragraph", {special("c", "image_caption", "cap")}, "c", 1,
         {{Qt::Key_Return, none}}, "IMAGE_CAPTION'cap' P'|~'"},
        {"ctrl+enter ticks a task", {task("a", "do")}, "a", 1, {{Qt::Key_Return, Qt::ControlModifier}}, "T0x'd|o'"},
        {"ctrl+enter elsewhere does nothing", {para("a", "do")}, "a", 1, {{Qt::Key_Return, Qt::ControlModifier}},
         "P'd|o'"},
    });
}

TEST(EditingKeys, BackspaceAndDeleteAtStartMiddleAndEnd)
{
    const auto bs = Qt::Key_Backspace;
    const auto del = Qt::Key_Delete;
    runCases({
        {"paragraph middle", {para("a", "abc")}, "a", 1, {{bs, none}}, "P'|bc'"},
        {"paragraph start joins", {para("a", "ab"), para("b", "cd")}, "b", 0, {{bs, none}}, "P'ab|cd'"},
        {"paragraph end delete joins", {para("a", "ab"), para("b", "cd")}, "a", 2, {{del, none}}, "P'ab|cd'"},
        {"task start outdents", {task("a", "do", false, 2)}, "a", 0, {{bs, none}}, "T1'|do'"},
        {"task start at indent 0 becomes paragraph", {task("a", "do", true)}, "a", 0, {{bs, none}}, "P'|do'"},
        {"bullet start at indent 1", {bullet("a", "x", 1)}, "a", 0, {{bs, none}}, "UL0'|x'"},
        {"numbered start at indent 0", {numbered("a", "x")}, "a", 0, {{bs, none}}, "P'|x'"},
        {"quote start after paragraph joins", {para("a", "ab"), quote("b", "q")}, "b", 0, {{bs, none}}, "P'ab|q'"},
        {"quote middle", {quote("a", "qr")}, "a", 2, {{bs, none}}, "Q'q|'"},
        {"code middle deletes a character", {code("a", "ab")}, "a", 2, {{bs, none}}, "CODE'a|'"},
        {"code with text survives backspace at its start", {para("p", "x"), code("a", "ab")}, "a", 0, {{bs, none}},
         "P'x|ab'"},
        {"empty caption goes, caret to its image",
         {std::make_shared<ImageNode>("i", "a.png"), special("c", "image_caption"), para("n", "x")}, "c", 0,
         {{bs, none}}, "image P'x'"},
        {"caption with text keeps Backspace", {special("c", "image_caption", "cap")}, "c", 0, {{bs, none}},
         "IMAGE_CAPTION'|cap'"},
        {"rule before the caret goes whole", {special("r", "hr"), para("a", "x")}, "a", 0, {{bs, none}}, "P'|x'"},
        {"code block before the caret goes whole", {code("c", "int x;"), para("a", "x")}, "a", 0, {{bs, none}},
         "P'|x'"},
        {"math block after the caret goes whole", {para("a", "x"), special("m", "math_block", "x^2")}, "a", 1,
         {{del, none}}, "P'x|'"},
        {"caret in a rule deletes it", {para("a", "x"), special("r", "hr")}, "r", 0, {{del, none}}, "P'x|'"},
        {"raw wiki link is selected, then deleted", {para("a", "see [[Note]]")}, "a", 12, {{bs, none}, {bs, none}},
         "P'see |'"},
        {"raw markdown link before the caret with Delete", {para("a", "[x](http://y)!")}, "a", 0, {{del, none}, {del, none}},
         "P'|!'"},
    });
}

TEST(EditingKeys, TabIndentsListsAndTasksAndTypesSpacesInParagraphs)
{
    const auto tab = Qt::Key_Tab;
    runCases({
        {"paragraph middle types four spaces", {para("a", "abc")}, "a", 1, {{tab, none}}, "P'a    |bc'"},
        {"shift+tab in a paragraph does nothing", {para("a", "abc")}, "a", 1, {{Qt::Key_Backtab, Qt::ShiftModifier}},
         "P'a|bc'"},
        {"bullet indents", {bullet("a", "x")}, "a", 1, {{tab, none}, {tab, none}}, "UL2'x|'"},
        {"numbered outdents", {numbered("a", "x", 2)}, "a", 0, {{Qt::Key_Backtab, Qt::ShiftModifier}}, "OL1'|x'"},
        {"task outdent at 0 is consumed", {task("a", "x")}, "a", 0, {{Qt::Key_Backtab, Qt::ShiftModifier}}, "T0'|x'"},
        {"task indent stops at 99", {task("a", "x", false, 99)}, "a", 0, {{tab, none}}, "T99'|x'"},
        {"caption keeps Tab", {special("c", "image_caption", "cap")}, "c", 1, {{tab, none}}, "IMAGE_CAPTION'c|ap'"},
    });
}

TEST(EditingKeys, HistorySnapshotsFollowEnterAndUndoRestores)
{
    EditingSession s({heading("a", "Title", 2)});
    s.setCaret("a", 2);
    s.key(Qt::Key_Return, Qt::NoModifier, "\r");
    s.settle();
    EXPECT_EQ(s.state(), "H2'Ti' P'|tle'");
    EXPECT_GE(s.history.undoCount(), 1);
    s.key(Qt::Key_Z, Qt::ControlModifier);
    s.settle();
    EXPECT_EQ(describe(s.doc, std::nullopt), "H2'Title'");
}

TEST(EditingKeys, FormattingKeysAndSelectAll)
{
    EditingSession s({para("a", "one"), para("b", "two")});
    s.setCaret("a", 1);
    s.key(Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(s.state(), "T0'o|ne' P'two'");
    s.key(Qt::Key_T, Qt::ControlModifier); // a single task: completion
    EXPECT_EQ(s.state(), "T0x'o|ne' P'two'");
    s.key(Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(s.state(), "H2'o|ne' P'two'");
    s.key(Qt::Key_0, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(s.state(), "P'o|ne' P'two'");
    s.key(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(s.state(), "Q'o|ne' P'two'");
    s.key(Qt::Key_8, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(s.state(), "UL0'o|ne' P'two'");
    s.key(Qt::Key_7, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(s.state(), "OL0'o|ne' P'two'");
    s.key(Qt::Key_QuoteLeft, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(s.state(), "CODE'one|' P'two'");
    s.key(Qt::Key_QuoteLeft, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(s.state(), "P'one|' P'two'");
    // Control+A selects the body; a typed letter replaces it.
    s.key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_FALSE(s.selection().isCollapsed());
    EXPECT_EQ(s.selection().base, at("a", 0));
    EXPECT_EQ(s.selection().extent, at("b", 3));
    // Zoom clamps and answers handled without typing.
    s.ops().setSuppressEditorCaret(false);
    s.editing->keyHandler().setRuntimeFontSize(128.0);
    s.key(Qt::Key_Equal, Qt::ControlModifier, "=");
    EXPECT_EQ(s.editing->keyHandler().runtimeFontSize(), 128.0);
    s.key(Qt::Key_Minus, Qt::ControlModifier, "-");
    EXPECT_EQ(s.editing->keyHandler().runtimeFontSize(), 127.0);
    EXPECT_EQ(s.doc.nodeCount(), 2);
}

TEST(EditingKeys, BackspaceAfterTheNoteHeaderFocusesTheTitle)
{
    EditingSession s({std::make_shared<NoteHeaderNode>(), para("a", "x"), std::make_shared<NoteFooterNode>()});
    s.setCaret("a", 0);
    s.key(Qt::Key_Backspace);
    s.settle();
    EXPECT_EQ(s.titleFocused, 1);
    EXPECT_EQ(describe(s.doc, std::nullopt), "noteHeader P'x' noteFooter");
    // Select all never reaches the virtual blocks.
    s.key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(s.selection().base, at("a", 0));
    EXPECT_EQ(s.selection().extent, at("a", 1));
}

TEST(EditingKeys, SoftListsContinueAndEnd)
{
    runCases({
        {"bullet continues", {para("a", "• one")}, "a", 5, {{Qt::Key_Return, none}}, "P'• one' P'• |'"},
        {"numbered continues with the next number", {para("a", "3) x")}, "a", 4, {{Qt::Key_Return, none}},
         "P'3) x' P'4) |'"},
        {"checked glyph continues", {para("a", "  ☑ a")}, "a", 5, {{Qt::Key_Return, none}}, "P'  ☑ a' P'  ☑ |'"},
        {"blank item ends the list", {para("a", "• x\n• ")}, "a", 6, {{Qt::Key_Return, none}}, "P'• x\n|'"},
        {"caret inside the marker", {para("a", "• one")}, "a", 1, {{Qt::Key_Return, none}}, "P'• ' P'• |one'"},
        {"middle line splits the paragraph", {para("a", "• a\n• bc\n• d")}, "a", 7, {{Qt::Key_Return, none}},
         "P'• a\n• b' P'• |c\n• d'"},
        {"full stop is not a list", {para("a", "3. x")}, "a", 4, {{Qt::Key_Return, none}}, "P'3. x' P'|'"},
    });
}

TEST(EditingKeys, KeySequenceBuildsAShownDocument)
{
    EditingSession s({heading("h", "Shopping", 1), para("a", "")}, {640, 360});
    s.setCaret("a", 0);
    s.type("milk");
    s.key(Qt::Key_T, Qt::ControlModifier);       // a task
    s.key(Qt::Key_Return, Qt::NoModifier, "\r"); // next task
    s.type("bread");
    s.key(Qt::Key_Tab, Qt::NoModifier, "\t"); // indented
    s.key(Qt::Key_Return, Qt::ControlModifier, "\r"); // done
    s.key(Qt::Key_Return, Qt::NoModifier, "\r");
    s.key(Qt::Key_Backspace); // out of the list: outdent, then a paragraph
    s.key(Qt::Key_Backspace);
    s.type("note");
    s.settle();
    EXPECT_EQ(s.state(), "H1'Shopping' T0'milk' T1x'bread' P'note|'");
    const QImage shot = s.view->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    QDir().mkpath(ZN_TEST_ARTIFACT_DIR);
    shot.save(QStringLiteral(ZN_TEST_ARTIFACT_DIR "/editing_keys.png"));
}

TEST(EditingKeys, HandlerRoutesUndoCutGhostTextAndEscape)
{
    int inkUndos = 0;
    int accepted = 0;
    bool ghost = false;
    bool inkTakesUndo = true;
    KeyHandlerHost keys;
    keys.routeUndo = [&] { return inkTakesUndo && ++inkUndos > 0; };
    keys.ghostTextVisible = [&] { return ghost; };
    keys.acceptGhostText = [&] {
        ++accepted;
        ghost = false;
    };
    ViewSession base({para("a", "hello"), para("b", "x")});
    SnapshotUndoHistory history(base.editor, Clock::system(), TimerSource::qt());
    RichEditingSession session(*base.view, &history, {}, keys);
    base.setCaret("a", 5);
    base.key(Qt::Key_Z, Qt::ControlModifier); // pen ink takes it; the text stays
    EXPECT_EQ(inkUndos, 1);
    EXPECT_EQ(base.text("a"), "hello");

    ghost = true; // Tab accepts the suggestion and types nothing
    base.key(Qt::Key_Tab, Qt::NoModifier, "\t");
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(base.text("a"), "hello");
    EXPECT_FALSE(session.ops().ghostTabConsumed);

    // Control+X takes the "cut" snapshot and leaves the cut to the framework.
    base.editor.execute(std::make_shared<ChangeSelectionRequest>(DocumentSelection{at("a", 0), at("a", 2)}));
    const int before = history.undoCount();
    base.key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(base.text("a"), "llo");
    EXPECT_GT(history.undoCount(), before);

    // While an overlay owns the keyboard the editor's own shortcuts stand down.
    session.ops().setSuppressEditorCaret(true);
    inkTakesUndo = false;
    base.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(base.text("a"), "llo");
    session.ops().setSuppressEditorCaret(false);

    // Escape disarms the format painter.
    base.setCaret("a", 1);
    session.ops().toggleFormatPainter(false);
    base.key(Qt::Key_Escape);
    EXPECT_FALSE(session.ops().formatPainter().armed());
}

TEST(EditingKeys, TypingStylesFollowTheToggleAndClearOnAFreshLine)
{
    EditingSession s({para("a", "plain")});
    s.setCaret("a", 5);
    s.ops().toggleInlineAttribution(NamedAttribution::get("bold"));
    s.type("x");
    auto text = s.doc.nodeAs<TextNode>("a")->text();
    EXPECT_TRUE(text.hasAttributionAt(5, NamedAttribution::get("bold")));
    EXPECT_FALSE(text.hasAttributionAt(4, NamedAttribution::get("bold")));
    // Enter from the bold end into a new empty paragraph: typing is plain again.
    s.key(Qt::Key_Return, Qt::NoModifier, "\r");
    s.settle();
    s.type("y");
    const auto id = s.selection().extent.nodeId;
    EXPECT_FALSE(s.doc.nodeAs<TextNode>(id)->text().hasAttributionAt(0, NamedAttribution::get("bold")));
}
