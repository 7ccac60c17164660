#include "core/editor/snapshot_undo_history.h"

#include "core/editor/codec/draft_writer.h"
#include "core/editor/default_edit_commands.h"
#include "utils/log_categories.h"

namespace zn {

namespace {

// Whether two nodes store differently (kind, id, text, spans, metadata, cells, reminders).
bool nodeContentDiffers(const NodePtr& a, const ListTaskRegistries& ra, const NodePtr& b, const ListTaskRegistries& rb)
{
    if (a == b)
        return false;
    if (a->nodeType() != b->nodeType() || a->id() != b->id())
        return true;
    const auto ba = DraftWriter::serializeNodeToBlock(*a, ra);
    const auto bb = DraftWriter::serializeNodeToBlock(*b, rb);
    if (!ba && !bb)
        return !a->hasEquivalentContent(*b);
    if (!ba || !bb)
        return true;
    return *ba != *bb;
}

std::optional<DocumentPosition> fallbackPosition(const MutableDocument& document)
{
    for (const auto& n : document.nodes())
        if (!isVirtualNodeId(n->id()) && dynamic_cast<const TextNode*>(n.get()))
            return DocumentPosition::text(n->id(), 0);
    return std::nullopt;
}

std::optional<DocumentPosition> clampPosition(const MutableDocument& document, const DocumentPosition& p)
{
    const NodePtr node = document.nodeById(p.nodeId);
    if (!node)
        return fallbackPosition(document);
    const auto* text = dynamic_cast<const TextNode*>(node.get());
    const int offset = p.textOffset();
    if (!text || offset < 0)
        return p;
    return DocumentPosition::text(p.nodeId, std::clamp(offset, 0, text->text().length()));
}

} // namespace

QList<NodePtr> DocSnapshot::bodyNodes() const
{
    QList<NodePtr> out;
    out.reserve(nodes.size());
    for (const auto& n : nodes)
        if (!isVirtualNodeId(n->id()))
            out << n;
    return out;
}

bool DocSnapshot::describesSameState(const DocSnapshot& other) const
{
    if (!(registries == other.registries))
        return false;
    if (nodes.constData() == other.nodes.constData() && nodes.size() == other.nodes.size())
        return true;
    // Runs after every change while one snapshot stands: walk both lists in place, skipping
    // the virtual header and footer, rather than copying the bodies.
    qsizetype i = 0;
    qsizetype j = 0;
    for (;;) {
        while (i < nodes.size() && isVirtualNodeId(nodes[i]->id()))
            ++i;
        while (j < other.nodes.size() && isVirtualNodeId(other.nodes[j]->id()))
            ++j;
        if (i == nodes.size() || j == other.nodes.size())
            return i == nodes.size() && j == other.nodes.size();
        if (nodeContentDiffers(nodes[i], registries, other.nodes[j], other.registries))
            return false;
        ++i;
        ++j;
    }
}

QString toString(UndoPhase phase)
{
    switch (phase) {
    case UndoPhase::idle:
        return QStringLiteral("UndoPhase.idle");
    case UndoPhase::restoring:
        return QStringLiteral("UndoPhase.restoring");
    case UndoPhase::cooldown:
        return QStringLiteral("UndoPhase.cooldown");
    }
    return {};
}

SnapshotUndoHistory::SnapshotUndoHistory(Editor& editor, Clock& clock, TimerSource& timers, UndoHistoryHost host)
    : _editor(editor), _clock(clock), _timers(timers), _host(std::move(host))
{
    // With a single snapshot, availability follows the document.
    _documentListener = _editor.document().addListener([this](const DocumentChangeLog&) {
        if (_undo.size() == 1)
            publish();
    });
}

SnapshotUndoHistory::~SnapshotUndoHistory()
{
    *_alive = false;
    if (_cooldownTimer)
        _timers.cancel(_cooldownTimer);
    _editor.document().removeListener(_documentListener);
}

DocSnapshot SnapshotUndoHistory::capture() const
{
    const MutableDocument& d = _editor.document();
    return DocSnapshot{d.nodes(), d.registries(), _editor.composer().selection(),
                       _host.scrollOffset ? _host.scrollOffset() : 0.0};
}

bool SnapshotUndoHistory::canPushSnapshot(const QString& reason, bool force) const
{
    if (_phase == UndoPhase::restoring)
        return false;
    if (force)
        return true;
    if (_phase == UndoPhase::cooldown && reason != QLatin1String("typingEdit"))
        return false;
    if (reason == QLatin1String("autoSnapshot") && (_afterUndo || (_host.modifierHeld && _host.modifierHeld())))
        return false;
    return true;
}

void SnapshotUndoHistory::pushSnapshot(const QString& reason, bool force)
{
    const bool autoSnapshot = reason == QLatin1String("autoSnapshot");
    if (_afterUndo) {
        if (autoSnapshot)
            return;
        _redo.clear();
        _afterUndo = false;
    }
    if (!canPushSnapshot(reason, force))
        return;
    const qint64 now = _clock.nowMs();
    if (force || !autoSnapshot || !_lastSnapshotMs || now - *_lastSnapshotMs >= kAutoSnapshotIntervalMs) {
        DocSnapshot s = capture();
        if (_undo.empty() || force || !_undo.back().describesSameState(s)) {
            _undo.push_back(std::move(s));
            if (int(_undo.size()) > kMaxUndo)
                _undo.pop_front();
            if (!autoSnapshot) {
                _redo.clear();
                _afterUndo = false;
            }
            _lastSnapshotMs = now;
        }
    }
    // A forced push never holds back the next typing snapshot.
    if (force)
        _lastSnapshotMs = 0;
    publish();
}

bool SnapshotUndoHistory::undo()
{
    if (_host.breakComposition)
        _host.breakComposition();
    if (_undo.empty())
        return false;
    const DocSnapshot present = capture();
    const size_t before = _undo.size();
    int skipped = 0;
    while (!_undo.empty() && _undo.back().describesSameState(present)) {
        _undo.pop_back();
        ++skipped;
    }
    if (_undo.empty()) {
        qCDebug(lcEditor) << "undo: history exhausted after skipping" << skipped << "of" << before;
        return false;
    }
    _phase = UndoPhase::restoring;
    const bool pushed = _redo.empty() || !_redo.back().describesSameState(present);
    if (pushed)
        _redo.push_back(present);
    const bool ok = restore(_undo.back());
    if (ok) {
        _undo.pop_back();
        if (int(_redo.size()) > kMaxRedo)
            _redo.pop_front();
        _afterUndo = true;
    } else if (pushed) {
        _redo.pop_back(); // the document is as it was: both lists stay as they were
    }
    startCooldown();
    publish();
    return ok;
}

bool SnapshotUndoHistory::redo()
{
    if (_host.breakComposition)
        _host.breakComposition();
    if (_redo.empty()) {
        _afterUndo = false;
        return false;
    }
    const DocSnapshot present = capture();
    while (!_redo.empty() && _redo.back().describesSameState(present))
        _redo.pop_back();
    if (_redo.empty()) {
        _afterUndo = false;
        return false;
    }
    _phase = UndoPhase::restoring;
    const bool pushed = _undo.empty() || !_undo.back().describesSameState(present);
    if (pushed)
        _undo.push_back(present);
    const bool ok = restore(_redo.back());
    if (ok) {
        _redo.pop_back();
        if (int(_undo.size()) > kMaxUndo)
            _undo.pop_front();
        _afterUndo = false;
    } else if (pushed) {
        _undo.pop_back();
    }
    startCooldown();
    publish();
    return ok;
}

bool SnapshotUndoHistory::restore(const DocSnapshot& snapshot)
{
    MutableDocument& document = _editor.document();
    const QList<NodePtr> built = snapshot.bodyNodes();
    QList<NodePtr> present;
    for (const auto& n : document.nodes())
        if (!isVirtualNodeId(n->id()))
            present << n;

    bool sameIds = present.size() == built.size();
    for (qsizetype i = 0; sameIds && i < built.size(); ++i)
        sameIds = present[i]->id() == built[i]->id();

    std::vector<EditRequestPtr> requests;
    if (sameIds) {
        for (qsizetype i = 0; i < built.size(); ++i)
            if (nodeContentDiffers(present[i], document.registries(), built[i], snapshot.registries))
                requests.push_back(std::make_shared<const ReplaceNodeRequest>(present[i]->id(), built[i]));
    } else {
        const int headerOffset = !document.isEmpty() && document.nodeAt(0)->id() == kVirtualHeaderId ? 1 : 0;
        for (qsizetype i = present.size() - 1; i >= 0; --i)
            requests.push_back(std::make_shared<const DeleteNodeRequest>(present[i]->id()));
        for (qsizetype i = 0; i < built.size(); ++i)
            requests.push_back(std::make_shared<const InsertNodeAtIndexRequest>(headerOffset + int(i), built[i]));
    }
    // Side tables are not steps: set them first so listeners see them with the nodes.
    const ListTaskRegistries previous = document.registries();
    document.registries() = snapshot.registries;
    if (!requests.empty() && !_editor.execute(requests)) {
        // The editor undid the whole batch: the document is as it was.
        document.registries() = previous;
        qCWarning(lcEditor) << "undo: the snapshot could not be restored; the document is unchanged";
        return false;
    }

    std::optional<DocumentSelection> selection;
    if (snapshot.selection)
        if (auto extent = clampPosition(document, snapshot.selection->extent))
            selection = DocumentSelection::collapsed(*extent);
    if (!selection)
        if (auto p = fallbackPosition(document))
            selection = DocumentSelection::collapsed(*p);
    if (_host.caretSuppressed && _host.caretSuppressed())
        selection.reset();
    _editor.execute(std::make_shared<const ChangeSelectionRequest>(selection, SelectionReason::contentChange));
    if (_host.afterRestore)
        _host.afterRestore(snapshot);
    return true;
}

void SnapshotUndoHistory::clear()
{
    _undo.clear();
    _redo.clear();
    _afterUndo = false;
    _phase = UndoPhase::idle;
    if (_cooldownTimer)
        _timers.cancel(_cooldownTimer);
    _cooldownTimer = 0;
    publish();
}

void SnapshotUndoHistory::restoreUndoSnapshots(std::deque<DocSnapshot> snapshots)
{
    while (int(snapshots.size()) > kMaxUndo)
        snapshots.pop_front();
    _undo = std::move(snapshots);
    publish();
}

void SnapshotUndoHistory::startCooldown()
{
    _phase = UndoPhase::cooldown;
    _cooldownStartMs = _clock.nowMs();
    if (_cooldownTimer)
        _timers.cancel(_cooldownTimer);
    std::weak_ptr<bool> alive = _alive;
    _cooldownTimer = _timers.start(kCooldownMs, [this, alive] {
        if (alive.expired())
            return;
        _cooldownTimer = 0;
        _phase = UndoPhase::idle;
    });
}

UndoState SnapshotUndoHistory::state() const
{
    UndoState s;
    if (_undo.size() >= 2)
        s.canUndo = true;
    else if (_undo.size() == 1)
        s.canUndo = !_undo.back().describesSameState(capture());
    s.canRedo = !_redo.empty();
    return s;
}

void SnapshotUndoHistory::publish()
{
    const UndoState s = state();
    if (_published && *_published == s)
        return;
    _published = s;
    _stateListeners.notify();
}

} // namespace zn
