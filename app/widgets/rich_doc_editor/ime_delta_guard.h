#pragma once
#include "widgets/rich_doc_editor/ime_deltas.h"

#include <QPointer>

#include <functional>

namespace zn {

class DocumentView;
class EditingOps;
// As DocumentView declares it.
using ImeDeltaInterceptor = std::function<void(const std::vector<TextEditingDelta>& deltas, ImeDeltaClient& client)>;

// Stands between the input method and the editor: clears a composing region that no longer
// lies in the selection, turns an insertion over a selection into a replacement, drops a
// batch that refers past the end of the text (never applied in part), and recovers when
// the two sides disagree: the view is laid out anew, the input method reset, focus and
// scroll position kept. Install with DocumentView::setImeDeltaInterceptor(guard.interceptor()).
// UI thread only; the view and the ops must outlive it.
class ImeDeltaGuard {
public:
    ImeDeltaGuard(EditingOps& ops, DocumentView& view);
    ~ImeDeltaGuard();
    ImeDeltaGuard(const ImeDeltaGuard&) = delete;
    ImeDeltaGuard& operator=(const ImeDeltaGuard&) = delete;

    ImeDeltaInterceptor interceptor();
    void updateEditingValueWithDeltas(const std::vector<TextEditingDelta>& deltas, ImeDeltaClient& client);

    // A recovery: ends an open transaction, counts and records it, and (at most every
    // 500 ms) rebuilds the view and hands focus back after the next frames.
    void recoverImeAfterCorruption(const QString& reason);
    void dropStaleComposingRegion();
    static bool composingRegionIsStale(const DocumentRange& region, const QStringList& selectedNodeIds);
    // An insertion as the first text delta over an expanded selection becomes its replacement.
    static std::vector<TextEditingDelta> rewriteForExpandedSelection(const std::vector<TextEditingDelta>& deltas,
                                                                     const ImeEditingValue& value);

    // Overlays that own the keyboard; they nest.
    void suspendForOverlay();
    void resumeAfterOverlay();
    int suspendDepth() const { return _suspendDepth; }

    // Raised at every recovery (and by the application's error handler); the editor pane listens.
    static int corruptionTick();
    static void raiseCorruptionTick();

    int rebuildCount() const { return _rebuilds; }
    // Time source for the 500 ms throttle (tests step it).
    void setClock(std::function<qint64()> nowMs) { _nowMs = std::move(nowMs); }

private:
    EditingOps& _ops;
    QPointer<DocumentView> _view;
    qint64 _lastRecoveryMs = 0;
    int _suspendDepth = 0;
    int _rebuilds = 0;
    std::function<qint64()> _nowMs;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace zn
