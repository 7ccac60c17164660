// Securing the note when the input method lost track of the document.
#include "widgets/editor_pane/editor_pane.h"

#include "core/editor_pane/ime_corruption_tick.h"
#include "services/notes/note_service.h"
#include "utils/log_categories.h"
#include "widgets/rich_editor/wys_controller.h"

namespace zn {

void EditorPane::listenForImeCorruption()
{
    connect(&ImeCorruptionTick::instance(), &ImeCorruptionTick::moved, this, [this] { onImeCorruptionDetected(); });
}

void EditorPane::onImeCorruptionDetected()
{
    if (!isWysiwyg() || !_wys)
        return;
    if (!_services.notes->store()) {
        qCInfo(lcEditor) << "[E-Defense] IME corruption without an open vault: skipped";
        return;
    }
    const qint64 now = nowMs();
    if (_lastImeRecoveryMs != 0 && now - _lastImeRecoveryMs < kImeRecoveryGapMs)
        return;
    _lastImeRecoveryMs = now;
    qCWarning(lcEditor) << "[E-Defense] IME corruption detected → flushSaveChain";
    try {
        flushSaveChain();
        if (isPrimaryJsonNote())
            startTrackedFlush(noteId(), _state.noteSwitchGen);
    } catch (const std::exception& e) {
        qCWarning(lcEditor) << "[E-Defense] flushSaveChain failed:" << e.what();
    }
}

} // namespace zn
