#include "view_test_support.h"

#include <QInputMethodEvent>

using namespace zn;
using namespace zn::test;

namespace {

using EventPtr = std::shared_ptr<QInputMethodEvent>;

EventPtr preedit(const QString& text, int cursor = -1)
{
    QList<QInputMethodEvent::Attribute> attrs;
    attrs << QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, cursor < 0 ? int(text.size()) : cursor, 1);
    return std::make_shared<QInputMethodEvent>(text, attrs);
}

EventPtr commit(const QString& text, int replaceFrom = 0, int replaceLength = 0)
{
    auto e = std::make_shared<QInputMethodEvent>();
    e->setCommitString(text, replaceFrom, replaceLength);
    return e;
}

QVariant query(ViewSession& s, Qt::InputMethodQuery q) { return static_cast<QWidget*>(s.view.get())->inputMethodQuery(q); }

} // namespace

TEST(ImeDeltas, EventsBecomeDeltasAgainstTheEditingValue)
{
    struct Case {
        const char* name;
        ImeEditingValue value;
        EventPtr event;
        QString expected; // describeDeltaShapes
        int caret;
        int composingStart;
    };
    const ImeEditingValue caret3{"abcdef", 3, 3};
    const ImeEditingValue selected{"abcdef", 1, 4};
    const ImeEditingValue composing{"abXYef", 4, 4, 2, 4};
    const std::vector<Case> cases = {
        {"preedit at caret", caret3, preedit("ni"), "ins@3+2", 5, 3},
        {"preedit cursor inside", caret3, preedit("nihao", 2), "ins@3+5", 5, 3},
        {"commit at caret", caret3, commit("Z"), "ins@3+1", 4, -1},
        {"commit over selection", selected, commit("Z"), "rep[1,4)+1", 2, -1},
        {"preedit update replaces composing", composing, preedit("XYZ"), "rep[2,4)+3", 5, 2},
        {"commit replaces composing", composing, commit("你好"), "rep[2,4)+2", 4, -1},
        {"cancel removes composing", composing, std::make_shared<QInputMethodEvent>(), "del[2,4)", 2, -1},
        {"replacement range before caret", caret3, commit("Q", -2, 2), "rep[1,3)+1", 2, -1},
        {"replacement range skips the preedit", composing, commit("Q", 0, 1), "del[2,4),rep[2,3)+1", 3, -1},
    };
    for (const auto& c : cases) {
        const auto deltas = deltasFromInputMethodEvent(c.value, *c.event);
        EXPECT_EQ(describeDeltaShapes(deltas), c.expected) << c.name;
        ASSERT_FALSE(deltas.empty()) << c.name;
        EXPECT_EQ(deltas.back().selectionExtent, c.caret) << c.name;
        EXPECT_EQ(deltas.back().composingStart, c.composingStart) << c.name;
    }
    // A selection attribute moves the selection without touching the text.
    QList<QInputMethodEvent::Attribute> attrs{QInputMethodEvent::Attribute(QInputMethodEvent::Selection, 1, 2)};
    const auto moved = deltasFromInputMethodEvent(caret3, QInputMethodEvent(QString(), attrs));
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].kind, TextEditingDelta::Kind::nonText);
    EXPECT_EQ(moved[0].selectionBase, 1);
    EXPECT_EQ(moved[0].selectionExtent, 3);
}

TEST(ImeDeltas, RangeCheckFollowsLengthChanges)
{
    auto ins = [](int at) {
        TextEditingDelta d;
        d.kind = TextEditingDelta::Kind::insertion;
        d.start = d.end = at;
        d.text = "x";
        return d;
    };
    TextEditingDelta del;
    del.kind = TextEditingDelta::Kind::deletion;
    del.start = 0;
    del.end = 5;
    EXPECT_TRUE(deltasReferenceOutOfRange({ins(12)}, 10));
    EXPECT_FALSE(deltasReferenceOutOfRange({ins(10)}, 10));
    EXPECT_TRUE(deltasReferenceOutOfRange({del, ins(6)}, 10));
    EXPECT_FALSE(deltasReferenceOutOfRange({del, ins(5)}, 10));
    EXPECT_FALSE(deltasReferenceOutOfRange({}, 0));
}

TEST(ImeInput, PreeditThenCommitProducesTheCommittedText)
{
    ViewSession s({para("a", "Hi "), para("b", "next")});
    s.setCaret("a", 3);

    auto e1 = preedit("ni");
    QApplication::sendEvent(s.view.get(), e1.get());
    EXPECT_EQ(s.text("a"), "Hi ni");
    ASSERT_TRUE(s.composer.composingRegion());
    EXPECT_EQ(*s.composer.composingRegion(), (DocumentRange{at("a", 3), at("a", 5)}));
    EXPECT_EQ(s.selection(), DocumentSelection::collapsed(at("a", 5)));
    // The input method sees the text without its own preedit.
    EXPECT_EQ(query(s, Qt::ImSurroundingText).toString(), "Hi ");
    EXPECT_EQ(query(s, Qt::ImCursorPosition).toInt(), 3);
    const QRectF cursor = query(s, Qt::ImCursorRectangle).toRectF();
    EXPECT_GT(cursor.height(), 5);
    EXPECT_TRUE(s.view->rect().contains(cursor.center().toPoint()));

    auto e2 = preedit("nihao", 2);
    QApplication::sendEvent(s.view.get(), e2.get());
    EXPECT_EQ(s.text("a"), "Hi nihao");
    EXPECT_EQ(s.selection(), DocumentSelection::collapsed(at("a", 5)));

    auto e3 = commit("你好");
    QApplication::sendEvent(s.view.get(), e3.get());
    EXPECT_EQ(s.text("a"), "Hi 你好");
    EXPECT_FALSE(s.composer.composingRegion());
    EXPECT_EQ(s.selection(), DocumentSelection::collapsed(at("a", 5)));
    EXPECT_EQ(query(s, Qt::ImSurroundingText).toString(), "Hi 你好");
    EXPECT_EQ(query(s, Qt::ImCursorPosition).toInt(), 5);

    // A commit that replaces text before the cursor (an input method's correction).
    auto e4 = commit("您", -2, 1);
    QApplication::sendEvent(s.view.get(), e4.get());
    EXPECT_EQ(s.text("a"), "Hi 您好");
    EXPECT_EQ(s.text("b"), "next");

    // A cancelled composition leaves the text as it was.
    auto e5 = preedit("zz");
    QApplication::sendEvent(s.view.get(), e5.get());
    QInputMethodEvent cancel;
    QApplication::sendEvent(s.view.get(), &cancel);
    EXPECT_EQ(s.text("a"), "Hi 您好");
    EXPECT_FALSE(s.composer.composingRegion());
    s.invariants();
}

TEST(ImeInput, SelectionAcrossBlocksIsReplacedAndInterceptorSeesEveryBatch)
{
    ViewSession s({para("a", "abc"), para("b", "def")});
    std::vector<QString> batches;
    bool drop = false;
    s.view->setImeDeltaInterceptor([&](const std::vector<TextEditingDelta>& deltas, ImeDeltaClient& client) {
        batches.push_back(describeDeltaShapes(deltas));
        const auto value = client.currentEditingValue();
        if (drop || !value || deltasReferenceOutOfRange(deltas, int(value->text.size())))
            return;
        client.updateEditingValueWithDeltas(deltas);
    });
    s.editor.execute(std::make_shared<ChangeSelectionRequest>(DocumentSelection{at("a", 1), at("b", 2)}));
    EXPECT_EQ(query(s, Qt::ImSurroundingText).toString(), "abc\ndef");
    EXPECT_EQ(query(s, Qt::ImCurrentSelection).toString(), "bc\nde");
    auto e = commit("中");
    QApplication::sendEvent(s.view.get(), e.get());
    EXPECT_EQ(s.doc.nodeCount(), 1);
    EXPECT_EQ(s.text("a"), "a中f");
    EXPECT_EQ(s.selection(), DocumentSelection::collapsed(at("a", 2)));
    EXPECT_EQ(batches, std::vector<QString>{"rep[1,6)+1"});

    // Typed keys and Enter travel the same path; a dropped batch changes nothing.
    s.type("x");
    s.key(Qt::Key_Return);
    EXPECT_EQ(batches.size(), 3u);
    EXPECT_EQ(s.doc.nodeCount(), 2);
    drop = true;
    s.type("y");
    EXPECT_EQ(s.text("a"), "a中x");
    EXPECT_EQ(s.text(s.doc.nodeAt(1)->id()), "f");

    // A batch out of range throws from the client without changing the document.
    ImeDeltaClient& client = s.view->imeClient();
    TextEditingDelta bad;
    bad.kind = TextEditingDelta::Kind::insertion;
    bad.start = bad.end = 99;
    bad.text = "!";
    EXPECT_THROW(client.updateEditingValueWithDeltas({bad}), std::out_of_range);
    EXPECT_EQ(s.text("a"), "a中x");
    s.invariants();
}

TEST(ImeInput, LineFeedNextToAnAtomicBlockOpensAParagraph)
{
    ViewSession s({std::make_shared<HorizontalRuleNode>("hr")});
    s.editor.execute(std::make_shared<ChangeSelectionRequest>(DocumentSelection::collapsed(DocumentPosition::downstream("hr"))));
    s.type("ok");
    ASSERT_EQ(s.doc.nodeCount(), 2);
    EXPECT_EQ(s.text(s.doc.nodeAt(1)->id()), "ok");
    s.editor.execute(std::make_shared<ChangeSelectionRequest>(DocumentSelection::collapsed(DocumentPosition::upstream("hr"))));
    s.key(Qt::Key_Return);
    ASSERT_EQ(s.doc.nodeCount(), 3);
    EXPECT_EQ(s.doc.nodeAt(1)->id(), "hr");
    s.invariants();
}
