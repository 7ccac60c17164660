#include "core/diagnostic_log.h"
#include "editing_fixture.h"

#include <QInputMethodEvent>

using namespace zn;
using namespace zn::test;

namespace {

void sendPreedit(EditingSession& s, const QString& text)
{
    QList<QInputMethodEvent::Attribute> attrs;
    attrs << QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, int(text.size()), 1);
    QInputMethodEvent e(text, attrs);
    QApplication::sendEvent(s.view.get(), &e);
}

void sendCommit(EditingSession& s, const QString& text)
{
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(s.view.get(), &e);
}

TextEditingDelta insertion(int at, const QString& text, const QString& old)
{
    TextEditingDelta d;
    d.kind = TextEditingDelta::Kind::insertion;
    d.oldText = old;
    d.start = d.end = at;
    d.text = text;
    d.selectionBase = d.selectionExtent = at + int(text.size());
    return d;
}

} // namespace

TEST(EditingIme, ChineseCommittedThroughPreeditAndOverASelection)
{
    EditingSession s({para("a", "说：")});
    s.setCaret("a", 2);
    sendPreedit(s, "n");
    sendPreedit(s, "ni");
    sendPreedit(s, "nihao");
    EXPECT_EQ(s.text("a"), "说：nihao");
    sendCommit(s, "你好");
    EXPECT_EQ(s.text("a"), "说：你好");
    EXPECT_FALSE(s.composer.composingRegion());
    EXPECT_EQ(s.selection().extent, at("a", 4));

    // Typing over three selected characters replaces them.
    s.editor.execute(std::make_shared<ChangeSelectionRequest>(DocumentSelection{at("a", 1), at("a", 4)}));
    s.view->applyImeDeltas({insertion(4, "！", s.text("a"))});
    EXPECT_EQ(s.text("a"), "说！");
    s.invariants();
}

TEST(EditingIme, BrokenBatchIsDroppedWholeAndRecoveryIsThrottled)
{
    EditingSession s({para("a", "0123456789"), para("b", "next")});
    s.setCaret("a", 10);
    qint64 now = 1'000'000;
    s.editing->imeGuard().setClock([&now] { return now; });
    const int ticks = ImeDeltaGuard::corruptionTick();
    const int before = int(DiagnosticLog::instance().entries().size());
    s.view->applyImeDeltas({insertion(12, "x", "0123456789")});
    EXPECT_EQ(s.text("a"), "0123456789");
    EXPECT_EQ(ImeDeltaGuard::corruptionTick(), ticks + 1);
    const QStringList entries = DiagnosticLog::instance().entries();
    ASSERT_GT(entries.size(), before);
    EXPECT_TRUE(entries.last().contains("IME desync recovered (guard: ourTextLen=10 maxRef=12")) << entries.last().toStdString();

    // A deletion then an insertion past the shortened text: out of range, nothing applied.
    TextEditingDelta del;
    del.kind = TextEditingDelta::Kind::deletion;
    del.start = 0;
    del.end = 5;
    now += 100;
    s.view->applyImeDeltas({del, insertion(6, "y", "56789")});
    EXPECT_EQ(s.text("a"), "0123456789");
    EXPECT_EQ(ImeDeltaGuard::corruptionTick(), ticks + 2);
    EXPECT_EQ(s.editing->imeGuard().rebuildCount(), 1); // the second report came within 500 ms
    s.settle();
    EXPECT_TRUE(s.view->hasFocus());
    // In range: the same shapes at 5 apply.
    s.view->applyImeDeltas({del, insertion(5, "y", "56789")});
    EXPECT_EQ(s.text("a"), "56789y");
    // An insertion past the end over a selection is dropped, not turned into a replacement.
    s.editor.execute(std::make_shared<ChangeSelectionRequest>(DocumentSelection{at("a", 0), at("a", 3)}));
    s.view->applyImeDeltas({insertion(50, "!", "56789y")});
    EXPECT_EQ(s.text("a"), "56789y");
    s.invariants();
}

TEST(EditingIme, StaleComposingRegionIsClearedAndOverlaysNest)
{
    EditingSession s({para("a", "abc"), para("b", "def")});
    s.setCaret("a", 1);
    s.composer.setComposingRegion(DocumentRange{at("b", 0), at("b", 2)});
    s.view->typeText("x");
    EXPECT_FALSE(s.composer.composingRegion());
    EXPECT_EQ(s.text("a"), "axbc");

    auto& guard = s.editing->imeGuard();
    guard.suspendForOverlay();
    guard.suspendForOverlay();
    EXPECT_FALSE(s.composer.selection());
    guard.resumeAfterOverlay();
    EXPECT_TRUE(s.ops().suppressEditorCaret());
    guard.resumeAfterOverlay();
    EXPECT_FALSE(s.ops().suppressEditorCaret());
    s.settle();
    EXPECT_TRUE(s.view->hasFocus());
}
