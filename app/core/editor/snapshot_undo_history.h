#pragma once
#include "core/editor/document_composer.h"
#include "core/editor/editor.h"
#include "utils/clock.h"

#include <QList>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace zn {

// The whole document at one moment. Nodes are immutable and shared, so a snapshot is a
// copy of the document's node list (implicitly shared until the document changes) and of
// its side tables: taking one costs O(1) and unchanged nodes are held once however many
// snapshots name them.
struct DocSnapshot {
    QList<NodePtr> nodes; // as the document held them, virtual header and footer included
    ListTaskRegistries registries;
    std::optional<DocumentSelection> selection;
    double scrollOffset = 0;

    // The nodes without the virtual header and footer.
    QList<NodePtr> bodyNodes() const;
    // Same body (the same node objects, or nodes whose stored form is equal) and side tables.
    bool describesSameState(const DocSnapshot& other) const;
};

enum class UndoPhase { idle, restoring, cooldown };
QString toString(UndoPhase phase); // "UndoPhase.idle", ...

struct UndoState {
    bool canUndo = false;
    bool canRedo = false;
    bool operator==(const UndoState&) const = default;
};

// What the history needs of the editor around it. Every callback may be left empty.
struct UndoHistoryHost {
    std::function<double()> scrollOffset;
    // An overlay owns the input: a restore leaves no selection.
    std::function<bool()> caretSuppressed;
    // Control or Meta is held: no automatic typing snapshot.
    std::function<bool()> modifierHeld;
    // Ends an input-method composition without moving the selection.
    std::function<void()> breakComposition;
    // After a restore (the document is the snapshot's): reset the draft writer, mark the
    // draft and Markdown stale, ensure the trailing caret paragraph, restore the scroll
    // offset and focus after the next frame.
    std::function<void(const DocSnapshot&)> afterRestore;
};

// The editor's own undo and redo history: snapshots of the whole document taken before
// edits (and while the user types), restored in the cheapest way that works.
//
// Rules: at most 100 undo and 50 redo snapshots (oldest dropped); a snapshot equal to the
// newest is not added again unless forced; "autoSnapshot" pushes come at most every 2 s
// and never right after an undo or while a modifier is held; while a restore runs nothing
// is recorded, and for 500 ms after it (the cooldown) only "typingEdit" and forced pushes
// are. The first push after an undo that is not "autoSnapshot" ends the redo chain.
//
// A restore replaces only the nodes that differ when the ids are the same in the same
// order, else replaces the whole body in one edit; the virtual header and footer stay.
// Restores go through the Editor in one execution, so listeners see one change; the
// selection comes back clamped into the restored document as a caret at its extent.
//
// The history does not own the editor; both live on the UI thread and the editor must
// outlive the history. Time comes from the clock and timer source given.
class SnapshotUndoHistory {
public:
    static constexpr int kMaxUndo = 100;
    static constexpr int kMaxRedo = 50;
    static constexpr qint64 kAutoSnapshotIntervalMs = 2000;
    static constexpr qint64 kCooldownMs = 500;

    SnapshotUndoHistory(Editor& editor, Clock& clock, TimerSource& timers, UndoHistoryHost host = {});
    ~SnapshotUndoHistory();
    SnapshotUndoHistory(const SnapshotUndoHistory&) = delete;
    SnapshotUndoHistory& operator=(const SnapshotUndoHistory&) = delete;

    bool canPushSnapshot(const QString& reason, bool force = false) const;
    void pushSnapshot(const QString& reason, bool force = false);
    // Each answers whether the document changed. A restore the editor refuses leaves the
    // document and both lists as they were (logged) and answers false.
    bool undo();
    bool redo();
    // Forgets both lists and ends any cooldown (the document is about to be rebuilt).
    void clear();
    // The undo list as it stands, to carry it over a rebuild (replace-all from outside).
    const std::deque<DocSnapshot>& undoSnapshots() const { return _undo; }
    void restoreUndoSnapshots(std::deque<DocSnapshot> snapshots);

    DocSnapshot capture() const;

    UndoPhase phase() const { return _phase; }
    bool lastStepWasUndo() const { return _afterUndo; }
    std::optional<qint64> cooldownStartMs() const { return _cooldownStartMs; }
    int undoCount() const { return int(_undo.size()); }
    int redoCount() const { return int(_redo.size()); }

    // With one snapshot, undo is possible once the document differs from it.
    UndoState state() const;
    // Told whenever state() may have changed.
    ListenerList::Id addStateListener(std::function<void()> listener) { return _stateListeners.add(std::move(listener)); }
    void removeStateListener(ListenerList::Id id) { _stateListeners.remove(id); }

private:
    bool restore(const DocSnapshot& snapshot);
    void startCooldown();
    void publish();

    Editor& _editor;
    Clock& _clock;
    TimerSource& _timers;
    UndoHistoryHost _host;
    std::deque<DocSnapshot> _undo; // oldest first
    std::deque<DocSnapshot> _redo; // oldest first
    UndoPhase _phase = UndoPhase::idle;
    bool _afterUndo = false;
    std::optional<qint64> _lastSnapshotMs;
    std::optional<qint64> _cooldownStartMs;
    int _cooldownTimer = 0;
    int _documentListener = 0;
    std::optional<UndoState> _published;
    ListenerList _stateListeners;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace zn
