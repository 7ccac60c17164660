#include "widgets/rich_doc_editor/ime_delta_guard.h"

#include "core/diagnostic_log.h"
#include "core/editor/default_edit_commands.h"
#include "core/editor/ops/editing_ops.h"
#include "utils/log_categories.h"
#include "widgets/rich_doc_editor/document_view.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QInputMethod>
#include <QScrollBar>
#include <QTimer>

#include <atomic>

namespace zn {

namespace {

std::atomic<int> gCorruptionTick{0};

const char* kindName(TextEditingDelta::Kind k)
{
    switch (k) {
    case TextEditingDelta::Kind::insertion:
        return "TextEditingDeltaInsertion";
    case TextEditingDelta::Kind::deletion:
        return "TextEditingDeltaDeletion";
    case TextEditingDelta::Kind::replacement:
        return "TextEditingDeltaReplacement";
    case TextEditingDelta::Kind::nonText:
        return "TextEditingDeltaNonTextUpdate";
    }
    return "unknown";
}

} // namespace

int ImeDeltaGuard::corruptionTick() { return gCorruptionTick.load(); }
void ImeDeltaGuard::raiseCorruptionTick() { ++gCorruptionTick; }

ImeDeltaGuard::ImeDeltaGuard(EditingOps& ops, DocumentView& view)
    : _ops(ops), _view(&view), _nowMs([] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

ImeDeltaGuard::~ImeDeltaGuard() { *_alive = false; }

ImeDeltaInterceptor ImeDeltaGuard::interceptor()
{
    return [this](const std::vector<TextEditingDelta>& deltas, ImeDeltaClient& client) {
        updateEditingValueWithDeltas(deltas, client);
    };
}

bool ImeDeltaGuard::composingRegionIsStale(const DocumentRange& region, const QStringList& selectedNodeIds)
{
    return !(selectedNodeIds.contains(region.start.nodeId) && selectedNodeIds.contains(region.end.nodeId));
}

void ImeDeltaGuard::dropStaleComposingRegion()
{
    auto& composer = _ops.composer();
    const auto& region = composer.composingRegion();
    if (!region)
        return;
    QStringList ids;
    if (const auto& sel = composer.selection())
        for (const auto& n : _ops.document().getNodesInside(sel->base, sel->extent))
            ids << n->id();
    if (!composingRegionIsStale(*region, ids))
        return;
    qCDebug(lcEditor).noquote() << QStringLiteral("[IME-COMPOSING] Dropping stale composing region (node %1 not in current selection)")
                                       .arg(region->start.nodeId);
    DiagnosticLog::instance().record(QStringLiteral("IME composing region dropped (stale: outside the serialized nodes)"));
    _ops.editor().execute(std::make_shared<ClearComposingRegionRequest>());
}

std::vector<TextEditingDelta> ImeDeltaGuard::rewriteForExpandedSelection(const std::vector<TextEditingDelta>& deltas,
                                                                         const ImeEditingValue& value)
{
    if (!value.hasExpandedSelection())
        return deltas;
    std::vector<TextEditingDelta> out;
    bool seenText = false;
    for (const auto& d : deltas) {
        if (seenText || d.kind == TextEditingDelta::Kind::nonText) {
            out.push_back(d);
            continue;
        }
        seenText = true;
        if (d.kind != TextEditingDelta::Kind::insertion) {
            out.push_back(d);
            continue;
        }
        TextEditingDelta r = d;
        r.kind = TextEditingDelta::Kind::replacement;
        r.start = std::min(value.selectionBase, value.selectionExtent);
        r.end = std::max(value.selectionBase, value.selectionExtent);
        // The note's text stays out of the log: only its length is written.
        qCDebug(lcEditor).noquote() << QStringLiteral("[IME-FIX] Rewriting Insertion→Replacement: sel=%1..%2, inserted %3 chars")
                                           .arg(r.start)
                                           .arg(r.end)
                                           .arg(d.text.size());
        out.push_back(r);
    }
    return out;
}

void ImeDeltaGuard::updateEditingValueWithDeltas(const std::vector<TextEditingDelta>& deltas, ImeDeltaClient& client)
{
    dropStaleComposingRegion();
    const auto value = client.currentEditingValue();
    // The batch is checked as the input method sent it: an insertion far past the text
    // must not turn into a valid replacement of the selection.
    const bool inRange = !value || !deltasReferenceOutOfRange(deltas, int(value->text.size()));
    std::vector<TextEditingDelta> batch = deltas;
    if (value && inRange)
        batch = rewriteForExpandedSelection(deltas, *value);
    if (inRange) {
        try {
            client.updateEditingValueWithDeltas(batch);
        } catch (const std::exception& e) {
            qCWarning(lcEditor) << "[IME-DESYNC] the editor threw while applying deltas:" << e.what();
            recoverImeAfterCorruption(QStringLiteral("exception: %1 | deltas=%2")
                                          .arg(QString::fromUtf8(e.what()), describeDeltaShapes(batch)));
        }
        return;
    }
    const auto& first = batch.front();
    const int maxRef = first.maxOffset().value_or(-1);
    qCWarning(lcEditor).noquote() << QStringLiteral("[IME-DESYNC] Dropping delta batch: ourTextLen=%1 maxRef=%2 oldTextLen=%3 type=%4")
                                         .arg(value->text.size())
                                         .arg(maxRef)
                                         .arg(first.oldText.size())
                                         .arg(QLatin1String(kindName(first.kind)));
    recoverImeAfterCorruption(QStringLiteral("guard: ourTextLen=%1 maxRef=%2 oldTextLen=%3 batch=%4")
                                  .arg(value->text.size())
                                  .arg(maxRef)
                                  .arg(first.oldText.size())
                                  .arg(batch.size()));
}

void ImeDeltaGuard::recoverImeAfterCorruption(const QString& reason)
{
    if (!_view)
        return;
    if (_ops.editor().isInTransaction()) {
        try {
            _ops.editor().endTransaction();
        } catch (const std::exception& e) {
            qCDebug(lcEditor) << "[IME-DESYNC] endTransaction failed:" << e.what();
        }
    }
    raiseCorruptionTick();
    DiagnosticLog::instance().record(QStringLiteral("IME desync recovered (%1)").arg(reason));
    const qint64 now = _nowMs();
    if (_lastRecoveryMs != 0 && now - _lastRecoveryMs < 500)
        return;
    _lastRecoveryMs = now;
    const int scroll = _view->scrollOffset();
    const bool hadFocus = _view->hasFocus();
    std::weak_ptr<bool> alive = _alive;
    QPointer<DocumentView> view = _view;
    auto later = [view](std::function<void()> f) { QTimer::singleShot(0, view.data(), std::move(f)); };
    ++_rebuilds;
    later([alive, view, scroll, hadFocus, later] {
        if (!view || alive.expired())
            return;
        view->setStylesheet(view->stylesheet()); // every block laid out anew
        QGuiApplication::inputMethod()->reset();
        later([view, scroll, hadFocus, later] {
            if (!view)
                return;
            if (hadFocus) {
                view->clearFocus();
                later([view] {
                    if (view)
                        view->setFocus();
                });
            }
            const int target = std::clamp(scroll, 0, view->verticalScrollBar()->maximum());
            if (std::abs(view->scrollOffset() - target) > 2)
                view->setScrollOffset(target);
        });
    });
}

void ImeDeltaGuard::suspendForOverlay()
{
    ++_suspendDepth;
    _ops.setSuppressEditorCaret(true);
    if (_view) {
        _view->setCaretSuppressed(true);
        if (_view->hasFocus())
            _view->clearFocus();
    }
}

void ImeDeltaGuard::resumeAfterOverlay()
{
    if (_suspendDepth > 0)
        --_suspendDepth;
    if (_suspendDepth > 0)
        return;
    _ops.setSuppressEditorCaret(false);
    if (!_view)
        return;
    _view->setCaretSuppressed(false);
    QPointer<DocumentView> view = _view;
    QTimer::singleShot(0, view.data(), [view] {
        if (view && !view->hasFocus())
            view->setFocus();
    });
}

} // namespace zn
