#pragma once
#include "core/editor/ops/editing_ops.h"
#include "widgets/rich_doc_editor/editor_key_handler.h"
#include "widgets/rich_doc_editor/ime_delta_guard.h"

#include <memory>

class QObject;

namespace zn {

class DocumentView;
class SnapshotUndoHistory;

// Plugs the editing operations into a DocumentView: the key handler and keyboard chain,
// the input-method guard, the caret guard and the typing styles at the caret, and the
// sticky rules after each change. History snapshots go to the history when one is given.
// The view (and its editor) and the history must outlive the session. UI thread only.
class RichEditingSession {
public:
    RichEditingSession(DocumentView& view, SnapshotUndoHistory* history = nullptr, EditingHost host = {},
                       KeyHandlerHost keys = {});
    ~RichEditingSession();
    RichEditingSession(const RichEditingSession&) = delete;
    RichEditingSession& operator=(const RichEditingSession&) = delete;

    EditingOps& ops() { return *_ops; }
    EditorKeyHandler& keyHandler() { return *_keys; }
    ImeDeltaGuard& imeGuard() { return *_ime; }

private:
    void onDocumentChanged();

    DocumentView& _view;
    SnapshotUndoHistory* _history;
    std::unique_ptr<EditingOps> _ops;
    std::unique_ptr<EditorKeyHandler> _keys;
    std::unique_ptr<ImeDeltaGuard> _ime;
    std::unique_ptr<QObject> _tabFilter;
    int _selectionListener = 0;
    int _documentListener = 0;
    bool _stickyQueued = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace zn
