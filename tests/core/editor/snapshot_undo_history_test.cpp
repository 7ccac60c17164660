#include "editor_test_support.h"

#include "core/editor/codec/draft_writer.h"
#include "core/editor/snapshot_undo_history.h"
#include "core/editor/text_style_attributions.h"
#include "core/editor/undo_bridge.h"

#include <gtest/gtest.h>

#include <random>

using namespace zn;
using namespace zn::test;

namespace {

// Everything stored of a document: each node's draft block (or kind and id), then reminders.
std::vector<std::string> stateOf(const MutableDocument& doc)
{
    std::vector<std::string> out;
    for (const auto& n : doc.nodes()) {
        const auto block = DraftWriter::serializeNodeToBlock(*n, doc.registries());
        out.push_back(block ? block->dump() : QString(n->nodeType() + QLatin1Char(0x20) + n->id()).toStdString());
        if (auto r = doc.registries().taskReminder(n->id()))
            out.push_back("reminder " + std::to_string(r->dueDateMs.value_or(-1)));
    }
    return out;
}

struct Fixture {
    MutableDocument doc;
    DocumentComposer composer;
    Editor editor{doc, composer};
    ManualClock clock;
    bool modifier = false;
    SnapshotUndoHistory history{editor, clock, clock, UndoHistoryHost{.scrollOffset = {}, .caretSuppressed = {},
                                                                      .modifierHeld = [this] { return modifier; },
                                                                      .breakComposition = {}, .afterRestore = {}}};

    Fixture()
    {
        doc.add(std::make_shared<NoteHeaderNode>());
        for (int i = 0; i < 3; ++i)
            doc.add(paragraph(QStringLiteral("p%1").arg(i), QStringLiteral("text %1").arg(i)));
        doc.add(std::make_shared<NoteFooterNode>());
    }
    void type(const QString& id, const QString& text)
    {
        editor.execute(makeRequest<InsertTextRequest>(DocumentPosition::text(id, 0), text, AttributionSet{}));
    }
};

// One random edit through the editor: text, styles, nodes, kinds, reminders.
void randomEdit(Fixture& f, std::mt19937& rng, int& nextId)
{
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    QList<NodePtr> body;
    for (const auto& n : f.doc.nodes())
        if (!isVirtualNodeId(n->id()))
            body << n;
    const NodePtr node = body.isEmpty() ? nullptr : body[pick(0, int(body.size()) - 1)];
    auto text = std::dynamic_pointer_cast<const TextNode>(node);
    const int len = text ? text->text().length() : 0;
    switch (pick(0, 7)) {
    case 0:
    case 1:
        if (text)
            f.editor.execute(makeRequest<InsertTextRequest>(DocumentPosition::text(node->id(), pick(0, len)),
                                                            pick(0, 1) ? QStringLiteral("ab") : QStringLiteral("\u4E2D"),
                                                            AttributionSet{}));
        break;
    case 2:
        if (text && len > 0) {
            const int s = pick(0, len - 1);
            f.editor.execute(makeRequest<DeleteContentRequest>(
                DocumentRange{DocumentPosition::text(node->id(), s), DocumentPosition::text(node->id(), pick(s, len))}));
        }
        break;
    case 3:
        if (text && len > 0)
            f.editor.execute(makeRequest<ToggleTextAttributionsRequest>(
                DocumentRange{DocumentPosition::text(node->id(), 0), DocumentPosition::text(node->id(), pick(1, len))},
                AttributionSet{NamedAttribution::get(QStringLiteral("bold"))}));
        break;
    case 4:
        f.editor.execute(makeRequest<InsertNodeAtIndexRequest>(
            1 + pick(0, int(body.size())), paragraph(QStringLiteral("x%1").arg(nextId++), QStringLiteral("new"))));
        break;
    case 5:
        if (body.size() > 1)
            f.editor.execute(makeRequest<DeleteNodeRequest>(node->id()));
        break;
    case 6:
        if (node)
            f.editor.execute(makeRequest<MoveNodeRequest>(node->id(), 1 + pick(0, int(body.size()) - 1)));
        break;
    default:
        if (text) {
            f.doc.registries().setTaskReminder(node->id(), TaskReminderData{pick(1, 9) * 1000LL, std::nullopt});
            f.editor.execute(makeRequest<ReplaceNodeRequest>(node->id(), std::make_shared<TaskNode>(node->id(), text->text(), pick(0, 1))));
        }
        break;
    }
}

} // namespace

TEST(SnapshotUndoHistory, RandomEditsUndoneStepByStepThenRedone)
{
    for (unsigned seed : {1u, 7u, 42u, 2024u}) {
        SCOPED_TRACE(seed);
        Fixture f;
        std::mt19937 rng(seed);
        int nextId = 0;
        std::vector<std::vector<std::string>> states{stateOf(f.doc)};
        for (int step = 0; step < 40; ++step) {
            f.history.pushSnapshot(QStringLiteral("edit"));
            randomEdit(f, rng, nextId);
            if (stateOf(f.doc) != states.back())
                states.push_back(stateOf(f.doc));
            f.clock.advance(600);
        }
        const auto last = states.back();
        for (int k = int(states.size()) - 2; k >= 0; --k) {
            ASSERT_TRUE(f.history.undo()) << k;
            EXPECT_EQ(stateOf(f.doc), states[size_t(k)]) << k;
            EXPECT_EQ(f.history.phase(), UndoPhase::cooldown);
            QString why;
            ASSERT_TRUE(f.doc.checkInvariants(&why)) << why.toStdString();
        }
        EXPECT_FALSE(f.history.undo());
        EXPECT_EQ(f.doc.nodeAt(0)->id(), kVirtualHeaderId);
        EXPECT_EQ(f.doc.lastNode()->id(), kVirtualFooterId);
        while (f.history.redo()) {
        }
        EXPECT_EQ(stateOf(f.doc), last);
        f.clock.advance(SnapshotUndoHistory::kCooldownMs);
        EXPECT_EQ(f.history.phase(), UndoPhase::idle);
    }
}

TEST(SnapshotUndoHistory, PushRules)
{
    Fixture f;
    f.history.pushSnapshot(QStringLiteral("init"));
    f.history.pushSnapshot(QStringLiteral("init"));
    EXPECT_EQ(f.history.undoCount(), 1); // a repeat is dropped
    EXPECT_FALSE(f.history.state().canUndo);
    f.type(QStringLiteral("p0"), QStringLiteral("a"));
    EXPECT_TRUE(f.history.state().canUndo); // one snapshot and a change since
    f.history.pushSnapshot(QStringLiteral("x"), true);
    f.history.pushSnapshot(QStringLiteral("x"), true);
    EXPECT_EQ(f.history.undoCount(), 3); // forced repeats are kept

    // Typing snapshots: at most every 2 s, but right after a forced push at once.
    f.type(QStringLiteral("p0"), QStringLiteral("b"));
    f.history.pushSnapshot(QStringLiteral("autoSnapshot"));
    EXPECT_EQ(f.history.undoCount(), 4);
    f.type(QStringLiteral("p0"), QStringLiteral("c"));
    f.clock.advance(1999);
    f.history.pushSnapshot(QStringLiteral("autoSnapshot"));
    EXPECT_EQ(f.history.undoCount(), 4);
    f.clock.advance(1);
    f.modifier = true;
    EXPECT_FALSE(f.history.canPushSnapshot(QStringLiteral("autoSnapshot")));
    f.modifier = false;
    f.history.pushSnapshot(QStringLiteral("autoSnapshot"));
    EXPECT_EQ(f.history.undoCount(), 5);

    // After an undo: cooldown, no typing snapshot, and another reason ends the redo chain.
    f.type(QStringLiteral("p1"), QStringLiteral("z"));
    ASSERT_TRUE(f.history.undo());
    EXPECT_EQ(f.history.redoCount(), 1);
    EXPECT_FALSE(f.history.canPushSnapshot(QStringLiteral("paste")));
    EXPECT_TRUE(f.history.canPushSnapshot(QStringLiteral("typingEdit")));
    f.history.pushSnapshot(QStringLiteral("autoSnapshot"));
    EXPECT_EQ(f.history.redoCount(), 1);
    f.history.pushSnapshot(QStringLiteral("typingEdit"));
    EXPECT_EQ(f.history.redoCount(), 0);
    EXPECT_FALSE(f.history.lastStepWasUndo());

    // Bounds: 100 undo snapshots.
    for (int i = 0; i < 120; ++i)
        f.history.pushSnapshot(QStringLiteral("x"), true);
    EXPECT_EQ(f.history.undoCount(), SnapshotUndoHistory::kMaxUndo);
}

TEST(SnapshotUndoHistory, RestoreReplacesOnlyChangedNodesAndKeepsTheCaret)
{
    Fixture f;
    const NodePtr untouched = f.doc.nodeById(QStringLiteral("p2"));
    f.composer.setSelectionWithReason(caret(QStringLiteral("p1"), 6));
    f.history.pushSnapshot(QStringLiteral("edit"));
    f.type(QStringLiteral("p1"), QStringLiteral("abc"));
    int changes = 0;
    f.doc.addListener([&](const DocumentChangeLog& log) { changes += int(log.changes.size()); });
    ASSERT_TRUE(f.history.undo());
    EXPECT_EQ(changes, 1); // one node replaced
    EXPECT_EQ(f.doc.nodeById(QStringLiteral("p2")), untouched); // still the same object
    EXPECT_EQ(f.composer.selection(), caret(QStringLiteral("p1"), 6));

    f.clock.advance(SnapshotUndoHistory::kCooldownMs); // no push is taken during the cooldown
    f.editor.execute(makeRequest<InsertNodeAtIndexRequest>(1, paragraph(QStringLiteral("x"), QStringLiteral("xx"))));
    f.composer.setSelectionWithReason(caret(QStringLiteral("x"), 2));
    f.history.pushSnapshot(QStringLiteral("edit"));
    f.editor.execute(makeRequest<DeleteNodeRequest>(QStringLiteral("x")));
    ASSERT_TRUE(f.history.undo()); // different ids: whole body replaced
    EXPECT_EQ(ids(f.doc), (QStringList{kVirtualHeaderId, "x", "p0", "p1", "p2", kVirtualFooterId}));
    EXPECT_EQ(f.composer.selection(), caret(QStringLiteral("x"), 2));
}

TEST(SnapshotUndoHistory, SnapshotSharesTheDocumentsNodes)
{
    Fixture f;
    for (int i = 0; i < 500; ++i)
        f.doc.add(paragraph(QStringLiteral("b%1").arg(i), QStringLiteral("line")));
    const DocSnapshot s = f.history.capture();
    EXPECT_EQ(s.nodes.constData(), f.doc.nodes().constData());
}

TEST(UndoBridge, FocusedEditorOwnsThePlatformCommands)
{
    Fixture f;
    PlatformUndoService service;
    std::optional<UndoState> ink;
    bool penMode = false;
    int routedUndo = 0;
    EditorUndoBridge bridge(f.history, service,
                            {.pageInkUndoState = [&] { return ink; },
                             .routeUndo = [&] { return penMode && ++routedUndo; },
                             .routeRedo = [&] { return penMode; }});
    int notified = 0;
    service.undoCommand().addChangeListener([&] { ++notified; });
    EXPECT_EQ(service.undoCommand().text(), QStringLiteral("Undo"));

    f.history.pushSnapshot(QStringLiteral("init"));
    f.type(QStringLiteral("p0"), QStringLiteral("a"));
    EXPECT_FALSE(service.undoCommand().enabled()); // not the client yet
    bridge.focusChanged(true);
    EXPECT_TRUE(service.undoCommand().enabled());
    EXPECT_EQ(notified, 1);

    service.triggerUndo();
    EXPECT_EQ(textOf(f.doc, QStringLiteral("p0")), QStringLiteral("text 0"));
    EXPECT_TRUE(service.redoCommand().enabled());
    service.triggerRedo();
    EXPECT_EQ(textOf(f.doc, QStringLiteral("p0")), QStringLiteral("atext 0"));

    // Pen mode: the page ink takes the commands and its state wins.
    penMode = true;
    ink = UndoState{false, false};
    bridge.refresh();
    EXPECT_FALSE(service.undoCommand().enabled());
    service.triggerUndo();
    EXPECT_EQ(routedUndo, 1);
    EXPECT_EQ(textOf(f.doc, QStringLiteral("p0")), QStringLiteral("atext 0"));

    bridge.focusChanged(false);
    EXPECT_EQ(service.client(), nullptr);
    EXPECT_FALSE(service.redoCommand().enabled());
}

// A restore the editor refuses leaves the document and both lists as they were and says so
// (it used to throw out of the platform's undo command with the snapshot already dropped).
TEST(SnapshotUndoHistory, RefusedRestoreChangesNothing)
{
    MutableDocument doc({paragraph(QStringLiteral("p"), QStringLiteral("text"))});
    DocumentComposer composer;
    bool refuse = false;
    struct Refuse : EditCommand {
        void execute(EditContext&, CommandExecutor&) override { throw std::runtime_error("refused"); }
    };
    auto handlers = Editor::defaultRequestHandlers();
    handlers.insert(handlers.begin(), [&refuse](const EditRequest& r) -> std::unique_ptr<EditCommand> {
        if (refuse && dynamic_cast<const ReplaceNodeRequest*>(&r))
            return std::make_unique<Refuse>();
        return nullptr;
    });
    Editor editor(doc, composer, handlers);
    ManualClock clock;
    SnapshotUndoHistory history(editor, clock, clock);
    history.pushSnapshot(QStringLiteral("edit"));
    editor.execute(makeRequest<InsertTextRequest>(DocumentPosition::text(QStringLiteral("p"), 0), QStringLiteral("a"), AttributionSet{}));
    refuse = true;
    EXPECT_FALSE(history.undo());
    EXPECT_EQ(textOf(doc, QStringLiteral("p")), QStringLiteral("atext"));
    EXPECT_EQ(history.undoCount(), 1);
    EXPECT_EQ(history.redoCount(), 0);
    refuse = false;
    clock.advance(SnapshotUndoHistory::kCooldownMs);
    EXPECT_TRUE(history.undo());
    EXPECT_EQ(textOf(doc, QStringLiteral("p")), QStringLiteral("text"));
}
