// History snapshots, outline navigation, page zoom and pasted images.
#include "widgets/editor_pane/editor_pane.h"

#include "core/editor_pane/note_paths.h"
#include "core/editor_pane/page_layout.h"
#include "models/note_entry.h"
#include "services/notes/note_service.h"
#include "services/vault/note_history_service.h"
#include "utils/clock.h"
#include "utils/log_categories.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/rich_editor/wys_controller.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>

namespace zn {

using nlohmann::ordered_json;

// --- History ---

void EditorPane::startPeriodicCheckpointTimer()
{
    const AppSettings& s = _settingsOverride ? *_settingsOverride : _config.settings;
    const qint64 periodMs = std::max<qint64>(1, s.historyCheckpointIntervalMinutes) * 60'000;
    cancelTimer(_checkpointTimer);
    _checkpointTimer = startTimer(periodMs, [this] {
        _checkpointTimer = 0;
        if (_state.historyDirty)
            saveHistorySnapshot(QStringLiteral("periodic"));
        startPeriodicCheckpointTimer();
    });
}

void EditorPane::saveHistorySnapshot(const QString& trigger, bool manual, const QString& noteIdOverride)
{
    const AppSettings& s = _settingsOverride ? *_settingsOverride : _config.settings;
    if (!_services.history || !s.historyEnabled || !_state.lastDraftMap)
        return;
    NoteHistoryService* history = _services.history;
    const ordered_json snapshot = _state.lastDraftMap->map();
    const QString id = noteIdOverride.isEmpty() ? noteId() : noteIdOverride;
    const QString vaultRoot = _services.vaultRoot;
    const QPointer<EditorPane> self(this);
    const int gen = _state.noteSwitchGen;
    // Started and not awaited; a written snapshot clears the flag only for the same note.
    [](NoteHistoryService* history, ordered_json snapshot, QString id, QString trigger, QString vaultRoot, bool manual,
       QPointer<EditorPane> self, int gen) -> QCoro::Task<void> {
        bool written = false;
        try {
            auto saving = history->saveHistorySnapshot(std::move(snapshot), id, trigger, vaultRoot, manual);
            written = co_await saving;
        } catch (const std::exception& e) {
            qCWarning(lcEditor) << "[EditorPane] Failed to save history snapshot:" << e.what();
        }
        if (written && self && self->_state.noteSwitchGen == gen)
            self->_state.historyDirty = false;
    }(history, snapshot, id, trigger, vaultRoot, manual, self, gen);
}

// --- Outline and navigation ---

void EditorPane::refreshOutlineFromMarkdown(const QString& markdown)
{
    static const QRegularExpression heading(QStringLiteral("^(#{1,6})\\s+(.*)$"),
                                            QRegularExpression::MultilineOption);
    DraftOutline outline;
    outline.tasks = _state.outline.tasks;
    auto it = heading.globalMatch(markdown);
    while (it.hasNext()) {
        const auto m = it.next();
        outline.headings.append({int(m.capturedLength(1)), m.captured(2).trimmed(), int(m.capturedStart())});
    }
    applyOutline(std::move(outline));
}

void EditorPane::jumpToHeading(int offset)
{
    if (isWysiwyg()) {
        for (int i = 0; i < _state.outline.headings.size(); ++i)
            if (_state.outline.headings[i].offset == offset) {
                _wys->scrollToHeader(i);
                return;
            }
        return;
    }
    QTextCursor c = _source->textCursor();
    c.setPosition(std::clamp(offset, 0, int(_source->toPlainText().size())));
    _source->setTextCursor(c);
    _source->setFocus();
}

void EditorPane::jumpToTask(const QString& text)
{
    if (text.isEmpty())
        return;
    if (isWysiwyg()) {
        _wys->scrollToTaskByText(text);
        return;
    }
    const int at = int(_source->toPlainText().indexOf(text));
    if (at < 0)
        return;
    QTextCursor c = _source->textCursor();
    c.setPosition(at);
    _source->setTextCursor(c);
    _source->setFocus();
}

void EditorPane::scrollToBlockById(const QString& blockId)
{
    if (isWysiwyg())
        _wys->scrollToBlockById(blockId);
}

// --- Page zoom ---

void EditorPane::setPageZoom(double zoom)
{
    const double z = clampPageZoom(zoom);
    if (std::abs(z - _state.pageZoom) < 0.001)
        return;
    _state.pageZoom = z;
    _config.note->meta.pageZoom = z;
    _config.note->dirty = true; // the next save writes the zoom
    Q_EMIT pageZoomChanged(z);
}

void EditorPane::pinchStart()
{
    _pinchStartZoom = _state.pageZoom;
}

void EditorPane::pinchUpdate(double scale)
{
    if (!_pinchStartZoom || std::abs(scale - 1) < 0.005)
        return;
    setPageZoom(pinchZoom(*_pinchStartZoom, scale));
}

void EditorPane::pinchEnd()
{
    _pinchStartZoom.reset();
}

// --- Pasted images ---

bool EditorPane::pasteFromClipboard()
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime || !mime->hasImage() || !_config.callbacks.onImportImage)
        return false;
    const QImage image = qvariant_cast<QImage>(mime->imageData());
    if (image.isNull())
        return false;
    // The bytes stay in memory: no file of the user's image ever lands in a shared folder.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    auto pasting = pasteImageBytes(png, QStringLiteral("pasted-%1.png").arg(nowMs()));
    Q_UNUSED(pasting);
    return true;
}

QCoro::Task<bool> EditorPane::pasteImageBytes(QByteArray bytes, QString fileName)
{
    if (!_config.callbacks.onImportImage || bytes.isEmpty())
        co_return false;
    const QPointer<EditorPane> self(this);
    const int gen = _state.noteSwitchGen;
    const QString path = _config.note->filePath;
    std::optional<QString> link;
    try {
        auto importing = _config.callbacks.onImportImage(bytes, fileName);
        link = co_await importing;
    } catch (const std::exception& e) {
        qCWarning(lcEditor) << "[EditorPane] image import failed:" << e.what();
    }
    if (!self || gen != _state.noteSwitchGen || path != _config.note->filePath || !link || link->isEmpty())
        co_return false;
    if (isWysiwyg())
        _wys->insertMarkdownAtCursor(QStringLiteral("![](%1)").arg(*link));
    else
        _source->insertPlainText(QStringLiteral("![](%1)").arg(*link));
    afterFrame([this, gen, path] {
        if (gen != _state.noteSwitchGen || path != _config.note->filePath)
            return;
        _state.wysMdExportPending = true;
        _state.wysMdExportForce = true;
        flushWysMarkdownExport(QStringLiteral("pasteImage"));
    });
    co_return true;
}

} // namespace zn
