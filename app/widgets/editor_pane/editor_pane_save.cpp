// The save chain: drafts from the block editor to the note service and the draft file,
// explicit flushes, and the Markdown export of notes stored as Markdown.
#include "widgets/editor_pane/editor_pane.h"

#include "core/editor/codec/draft_writer.h"
#include "core/editor_pane/draft_outline.h"
#include "core/editor_pane/note_paths.h"
#include "l10n/s.h"
#include "models/note_entry.h"
#include "services/notes/note_service.h"
#include "utils/clock.h"
#include "utils/log_categories.h"
#include "widgets/rich_editor/wys_controller.h"

namespace zn {

using nlohmann::ordered_json;

namespace {

QString saveFailedText(const QString& error)
{
    return S::tr(QStringLiteral("Save failed: "), QStringLiteral("保存失败：")) + error;
}

} // namespace

void EditorPane::onDraft(const BuildSnapshot& snapshot, const DraftPayload& payload)
{
    // A draft of an editor built for another note, or before the last reload, is not ours.
    if (snapshot.noteSwitchGen != _state.noteSwitchGen || snapshot.reloadGen != _state.reloadGen
        || snapshot.note->isEncrypted)
        return;
    const bool reemit = _state.reloadReemitActive;
    // The blocks are shared with the editor's cache: nothing here copies the document, however
    // large the note; the queued write's map is built only when it is read. The draft file's
    // text is made here, in one copy of the editor's text, while the editor still holds it.
    auto shared = std::make_shared<DraftPayload>();
    shared->updatedAt = payload.updatedAt;
    shared->root = payload.root;
    shared->blocks = payload.blocks;
    QByteArray draftText;
    if (const std::string_view doc = payload.docJson(); !doc.empty())
        draftText = _services.notes->draftTextForDoc(*snapshot.note, doc);
    else
        shared->json = payload.json; // a draft not made of blocks keeps its whole text
    std::shared_ptr<const DraftPayload> draft = std::move(shared);
    _state.lastDraftMap = draft;
    _state.historyDirty = true;
    Q_EMIT saving();
    if (isPrimaryJsonNotePath(snapshot.notePath))
        queuePrimaryJson(snapshot, draft, reemit);
    std::vector<const ordered_json*> blocks;
    blocks.reserve(draft->blocks.size());
    for (const auto& b : draft->blocks)
        blocks.push_back(b.get());
    applyOutline(deriveTitleAndOutlineFromBlocks(blocks));
    auto saving = saveDraftFile(snapshot, std::move(draft), std::move(draftText));
    Q_UNUSED(saving);
}

void EditorPane::queuePrimaryJson(const BuildSnapshot& snapshot, std::shared_ptr<const DraftPayload> draft, bool reemit)
{
    try {
        // Built when the write (or a reader of the note) needs it, usually once for many keys.
        const bool large = draft->root.size() >= kLargeDocumentBlocks;
        auto doc = std::make_shared<const LazyJson>([draft] { return draft->docMap(); });
        _state.loadedDocMap = doc;
        const QString id = paneNoteIdFromPath(snapshot.notePath);
        const auto origin = reemit ? PrimaryJsonWriteOrigin::reloadReemit : PrimaryJsonWriteOrigin::userEdit;
        NoteService& notes = *_services.notes;
        if (_state.primaryJsonMissing) {
            // The note's first stored version is written at once, not after the debounce.
            _state.primaryJsonMissing = false;
            notes.savePrimaryJsonDebounced(_state.loadedDiskGen, std::move(doc), *snapshot.note, id, origin);
            startTrackedFlush(id, snapshot.noteSwitchGen);
            return;
        }
        if (large)
            notes.cachePrimaryJsonPending(_state.loadedDiskGen, std::move(doc), *snapshot.note, id, origin);
        else
            notes.savePrimaryJsonDebounced(_state.loadedDiskGen, std::move(doc), *snapshot.note, id, origin);
    } catch (const std::exception& e) {
        qCWarning(lcEditor) << "[EditorPane] queueing the note's version failed:" << e.what();
    }
}

QCoro::Task<void> EditorPane::saveDraftFile(BuildSnapshot snapshot, std::shared_ptr<const DraftPayload> draft,
                                            QByteArray draftText)
{
    const QPointer<EditorPane> self(this);
    NoteService* notes = _services.notes;
    // Every draft of a vault note is encrypted; notes stored as Markdown files keep theirs plain.
    const bool encrypt = isPrimaryJsonNotePath(snapshot.notePath) || snapshot.notePath.endsWith(QLatin1String(".enc"));
    QString error;
    try {
        auto writing = draftText.isEmpty()
                           ? notes->saveDraftPayloadJson(*snapshot.note, QString::fromStdString(draft->json), encrypt)
                           : notes->saveDraftText(*snapshot.note, std::move(draftText), encrypt);
        co_await writing;
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    if (error.isEmpty()) {
        Q_EMIT saved();
    } else {
        qCWarning(lcEditor) << "[EditorPane] draft not saved:" << error;
        if (snapshot.noteSwitchGen == _state.noteSwitchGen)
            reportSaveFailure(error);
    }
    if (!_state.suppressTextEvents && snapshot.noteSwitchGen == _state.noteSwitchGen)
        scheduleWysMarkdownExportOnIdle();
}

void EditorPane::applyOutline(DraftOutline outline)
{
    if (outline.headings == _state.outline.headings && outline.tasks == _state.outline.tasks) {
        _state.outline.title = outline.title;
        return;
    }
    _state.outline = std::move(outline);
    Q_EMIT outlineChanged();
}

void EditorPane::startTrackedFlush(QString noteId, int noteSwitchGen)
{
    auto flushing = trackFlush(std::move(noteId), noteSwitchGen);
    Q_UNUSED(flushing);
}

QCoro::Task<void> EditorPane::trackFlush(QString noteId, int noteSwitchGen)
{
    const std::weak_ptr<bool> alive = _alive;
    NoteService* notes = _services.notes;
    auto flushing = notes->flushPrimaryJson(noteId);
    const bool ok = co_await flushing;
    const auto a = alive.lock();
    if (!a || !*a)
        co_return;
    if (!ok && notes->hasPendingPrimaryJson(noteId) && noteSwitchGen == _state.noteSwitchGen)
        reportSaveFailure(S::tr(QStringLiteral("the note could not be written; your edits are kept"),
                                QStringLiteral("笔记无法写入；你的编辑已保留")));
}

void EditorPane::reportSaveFailure(const QString& error)
{
    _lastSaveError = saveFailedText(error);
    refreshNotice();
    Q_EMIT saveFailed(_lastSaveError);
}

void EditorPane::retrySave()
{
    auto flushing = flushSaveChainAsync();
    Q_UNUSED(flushing);
}

void EditorPane::flushSaveChain()
{
    if (!isWysiwyg())
        return;
    _wys->flushDraftNow(QStringLiteral("dispose_flush"));
    if (!isPrimaryJsonNote())
        return;
    NoteService& notes = *_services.notes;
    const QString id = noteId();
    if (_state.loadedDiskGen && notes.diskGenOf(id) != *_state.loadedDiskGen) {
        qCInfo(lcEditor) << "[EditorPane] flushChain stale-gen-skip";
        return;
    }
    if (!notes.hasPendingPrimaryJson(id)) {
        if (notes.refreshPrimaryJsonCacheTtl(id))
            return;
        _wys->forceEmitDraft();
    }
    notes.eagerCachePendingPrimaryJson(id);
    startTrackedFlush(id, _state.noteSwitchGen);
}

QCoro::Task<PaneFlushStatus> EditorPane::flushSaveChainAsync()
{
    if (!isWysiwyg())
        co_return PaneFlushStatus::written;
    _wys->flushDraftNow(QStringLiteral("dispose_flush"));
    if (!isPrimaryJsonNote())
        co_return PaneFlushStatus::written;
    NoteService* notes = _services.notes;
    const QString id = noteId();
    if (_state.loadedDiskGen && notes->diskGenOf(id) != *_state.loadedDiskGen) {
        qCInfo(lcEditor) << "[EditorPane] flushChainAsync stale-gen-skip";
        co_return PaneFlushStatus::skippedStale;
    }
    if (!notes->hasPendingPrimaryJson(id)) {
        if (notes->refreshPrimaryJsonCacheTtl(id))
            co_return PaneFlushStatus::written;
        _wys->forceEmitDraft();
    }
    notes->eagerCachePendingPrimaryJson(id);
    const QPointer<EditorPane> self(this);
    const int gen = _state.noteSwitchGen;
    auto flushing = notes->flushPrimaryJson(id);
    const bool ok = co_await flushing;
    if (ok || !notes->hasPendingPrimaryJson(id)) {
        if (self && gen == _state.noteSwitchGen && !_lastSaveError.isEmpty()) {
            _lastSaveError.clear();
            refreshNotice();
        }
        co_return PaneFlushStatus::written;
    }
    if (self && gen == _state.noteSwitchGen)
        reportSaveFailure(S::tr(QStringLiteral("the note could not be written; your edits are kept"),
                                QStringLiteral("笔记无法写入；你的编辑已保留")));
    co_return PaneFlushStatus::failed;
}

void EditorPane::flushMetaChange()
{
    if (!isWysiwyg())
        return;
    _wys->markMetaDirty();
    flushSaveChain();
}

// --- Markdown export of notes stored as Markdown ---

void EditorPane::scheduleWysMarkdownExportOnIdle()
{
    if (isPrimaryJsonNote())
        return;
    _state.wysMdExportPending = true;
    _state.wysLastEditMs = nowMs();
    const QString policy = _config.settings.markdownExportPolicy.isEmpty() ? QStringLiteral("onIdle")
                                                                           : _config.settings.markdownExportPolicy;
    if (policy == QLatin1String("onLeaveOnly"))
        return;
    const qint64 idle =
        _config.settings.markdownExportIdleMs > 0 ? _config.settings.markdownExportIdleMs : kDefaultMarkdownIdleMs;
    const int gen = _state.noteSwitchGen;
    const QString path = _config.note->filePath;
    cancelTimer(_wysMdExportTimer);
    _wysMdExportTimer = startTimer(idle, [this, gen, path, idle, policy] {
        _wysMdExportTimer = 0;
        if (gen != _state.noteSwitchGen || path != _config.note->filePath || !_state.wysMdExportPending)
            return;
        if (policy == QLatin1String("onIdle") && nowMs() - _state.wysLastEditMs < idle)
            return;
        const QString md = _wys->exportMarkdownNow(!_state.wysMdExportForce);
        _state.wysMdExportForce = false;
        if (md != _config.note->text()) {
            applyMarkdownFromWys(md);
            if (_config.callbacks.onChanged)
                _config.callbacks.onChanged();
        }
        _state.wysMdExportPending = false;
    });
}

bool EditorPane::flushWysMarkdownExport(const QString& reason)
{
    if (!_state.wysMdExportPending)
        return false;
    _state.wysMdExportPending = false;
    if (isWysiwyg() && isPrimaryJsonNote())
        return false;
    cancelTimer(_wysMdExportTimer);
    const QString md = _wys->exportMarkdownNow(!_state.wysMdExportForce);
    _state.wysMdExportForce = false;
    if (md == _config.note->text())
        return false;
    qCDebug(lcEditor) << "[EditorPane] Markdown exported:" << reason;
    applyMarkdownFromWys(md);
    if (_config.callbacks.onChanged)
        _config.callbacks.onChanged();
    return true;
}

bool EditorPane::flushWysMarkdownBeforeLeave()
{
    return isWysiwyg() && _state.wysMdExportPending && flushWysMarkdownExport(QStringLiteral("switch-note"));
}

void EditorPane::applyMarkdownFromWys(const QString& markdown)
{
    if (_config.note->isEncrypted) {
        qCWarning(lcEditor) << "[EditorPane] refused to write into a locked note";
        return;
    }
    _config.note->setBody(markdown, nowMs());
}

} // namespace zn
