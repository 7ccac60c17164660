// The note's version history: the dialog and putting a chosen version back.
#include "widgets/editor_pane/editor_pane.h"

#include "models/note_entry.h"
#include "utils/log_categories.h"
#include "widgets/editor_pane/history_viewer_dialog.h"
#include "widgets/rich_editor/wys_controller.h"

#include <QPointer>

namespace zn {

HistoryViewerDialog* EditorPane::showHistoryDialog()
{
    if (!_services.history)
        return nullptr;
    HistoryViewerDialog::Config c;
    c.history = _services.history;
    c.vaultRoot = _services.vaultRoot;
    c.noteId = noteId();
    c.noteTitle = _config.note->title();
    const QPointer<EditorPane> self(this);
    const QString path = _config.note->filePath;
    c.restore = [self, path](nlohmann::ordered_json snapshot) {
        // A version of the note that is no longer shown is not put into another note.
        if (self && self->_config.note->filePath == path)
            self->restoreFromHistorySnapshot(std::move(snapshot));
    };
    auto* dialog = new HistoryViewerDialog(std::move(c), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

void EditorPane::restoreFromHistorySnapshot(const nlohmann::ordered_json& snapshot)
{
    _state.seedDraftJson = snapshot.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    _state.seedDraftMap.reset();
    bumpWysReload();
    _state.historyDirty = true;
    const QString path = _config.note->filePath;
    // The rebuilt editor hands the version over as a user edit, so it is stored at once.
    afterFrame([this, path] { emitRestoredVersion(path, true); });
}

void EditorPane::emitRestoredVersion(const QString& path, bool retry)
{
    if (_config.note->filePath != path || !_wys)
        return;
    if (_wys->forceEmitDraft()) {
        if (isPrimaryJsonNote())
            startTrackedFlush(noteId(), _state.noteSwitchGen);
        return;
    }
    if (!retry) {
        qCWarning(lcEditor) << "[EditorPane] the restored version was not handed over: the editor is not ready";
        return;
    }
    startTimer(kRetryMs, [this, path] { emitRestoredVersion(path, false); });
}

} // namespace zn
