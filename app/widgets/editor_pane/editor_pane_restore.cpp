// What the block editor starts from when a note opens, the reload after an outside change,
// and the notice bar over the editor.
#include "widgets/editor_pane/editor_pane.h"

#include "core/editor/codec/reload_selection_anchor.h"
#include "core/editor_pane/note_paths.h"
#include "l10n/s.h"
#include "models/note_entry.h"
#include "services/notes/note_service.h"
#include "utils/clock.h"
#include "utils/log_categories.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/rich_editor/wys_controller.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

namespace zn {

using nlohmann::ordered_json;

namespace {

std::optional<QString> stringAt(const ordered_json& meta, const char* key)
{
    const auto it = meta.find(key);
    if (it == meta.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

void EditorPane::applyPrimaryJsonMeta(const ordered_json& meta)
{
    NoteMeta& m = _config.note->meta;
    if (auto v = stringAt(meta, "header_preset_id"))
        m.headerPresetId = v;
    if (auto v = stringAt(meta, "subtitle"))
        m.subtitle = v;
    if (auto v = stringAt(meta, "author_line"))
        m.authorLine = v;
    if (auto v = stringAt(meta, "abstract_text"))
        m.abstractText = v;
    if (auto v = stringAt(meta, "cover_image_id"))
        m.coverImageId = v;
    if (auto v = stringAt(meta, "custom_preset_id"))
        m.customPresetId = v;
    if (auto v = stringAt(meta, "title_align"))
        m.titleAlign = v;
    if (const auto it = meta.find("drop_cap_enabled"); it != meta.end() && it->is_boolean() && it->get<bool>())
        m.dropCapEnabled = true;
    double zoom = 1.0;
    if (const auto it = meta.find("page_zoom"); it != meta.end() && it->is_number())
        zoom = std::clamp(it->get<double>(), kMinZoom, kMaxZoom);
    m.pageZoom = zoom;
    _state.pageZoom = zoom;
    if (const auto it = meta.find("due_date_ms"); it != meta.end() && it->is_number_integer())
        m.dueDateMs = it->get<qint64>();
    if (const auto it = meta.find("ai_topic"); it != meta.end() && it->is_object())
        m.aiTopic = *it;
}

QCoro::Task<void> EditorPane::tryRestoreDraftPayloadForWys()
{
    if (!isWysiwyg())
        co_return;
    const QPointer<EditorPane> self(this);
    const int gen = ++_state.draftRestoreGen;
    const auto current = [self, gen] { return self && self->_state.draftRestoreGen == gen; };
    const std::shared_ptr<NoteEntry> note = _config.note;
    const bool isEnc = isPrimaryJsonNotePath(note->filePath);
    const QString id = paneNoteIdFromPath(note->filePath);
    NoteService* notes = _services.notes;

    if (isEnc) {
        try {
            // A version queued against a file that changed meanwhile is merged or kept first.
            auto reconciling = notes->reconcileStalePendingBeforeLoad(id);
            co_await reconciling;
        } catch (const std::exception& e) {
            qCWarning(lcEditor) << "[EditorPane] reconcile before load failed:" << e.what();
        }
        if (!current())
            co_return;
    }
    _state.primaryJsonMissing = false;

    if (isEnc && notes->primaryJsonExists(id)) {
        if (!_state.primaryJsonExists) {
            _state.primaryJsonExists = true;
            buildEditor(); // the loading indicator shows
        }
        std::optional<QString> password;
        if (note->meta.hasNp) {
            password = _services.cachedNotePassword ? _services.cachedNotePassword(id) : std::nullopt;
            if (!password) {
                qCInfo(lcEditor) << "[EditorPane] note password not cached, load stopped";
                _state.primaryJsonExists = false;
                _awaitingRestore = false;
                buildEditor();
                co_return;
            }
        }
        std::optional<ordered_json> loaded;
        try {
            auto reading = notes->tryReadPrimaryJson(id, password);
            loaded = co_await reading;
        } catch (const std::exception& e) {
            qCWarning(lcEditor) << "[EditorPane] reading the note failed, trying its draft:" << e.what();
        }
        if (!current())
            co_return; // a newer restore owns the loading indicator
        _state.primaryJsonExists = false;
        if (loaded && loaded->is_object() && loaded->contains("doc") && (*loaded)["doc"].is_object()) {
            try {
                const ordered_json& doc = (*loaded)["doc"];
                _state.loadedDocMap = std::make_shared<const LazyJson>(doc);
                if (const auto meta = loaded->find("meta"); meta != loaded->end() && meta->is_object()) {
                    applyPrimaryJsonMeta(*meta);
                    if (_config.callbacks.onRequestRebuild)
                        _config.callbacks.onRequestRebuild();
                }
                ordered_json seed = ordered_json::object();
                seed["format"] = "duzovu.draft";
                seed["schema_version"] = 1;
                seed["payload_kind"] = "blocks_v1_sub";
                seed["updated_at"] = nowMs();
                seed["doc"] = doc;
                _state.seedDraftMap = seed;
                _state.seedDraftJson.reset();
                _state.draftRestored = true;
                _state.seedMarkdown = note->text();
                _state.loadedDiskGen = notes->onEditorDocLoaded(id, loaded);
                applyOutline(deriveTitleAndOutlineFromBlocksDraftMap(seed));
                bumpWysReload();
                co_return;
            } catch (const std::exception& e) {
                qCWarning(lcEditor) << "[EditorPane] applying the stored note failed, trying its draft:" << e.what();
            }
        }
    }
    if (isEnc)
        _state.primaryJsonMissing = true;

    std::optional<QString> draft;
    try {
        auto reading = notes->tryReadDraftPayloadJson(*note, note->filePath.endsWith(QLatin1String(".enc")));
        draft = co_await reading;
    } catch (const std::exception& e) {
        qCWarning(lcEditor) << "[EditorPane] reading the draft failed:" << e.what();
    }
    if (!current())
        co_return;
    if (draft && !notes->isDraftMatchingBase(*draft, *note) && _config.callbacks.onKeepDraftAsConflictCopy) {
        // The draft was made on top of another version of the note than the one stored now
        // (sync brought a newer one): open the stored version, keep the draft beside it.
        auto keeping = keepStaleDraft(note, *draft, _state.noteSwitchGen);
        co_await keeping;
        if (!current())
            co_return;
        if (_state.displacedNotice)
            draft.reset();
    }
    if (!draft) {
        if (isEnc)
            _state.loadedDiskGen = notes->onEditorDocLoaded(id, std::nullopt);
        bumpWysReload();
        co_return;
    }
    _state.seedDraftJson = draft->toStdString();
    _state.seedMarkdown = note->text();
    if (isEnc)
        _state.loadedDiskGen = notes->onEditorDocLoaded(id, std::nullopt);
    bumpWysReload();
}

QCoro::Task<void> EditorPane::keepStaleDraft(std::shared_ptr<NoteEntry> note, QString draftJson, int noteSwitchGen)
{
    const QPointer<EditorPane> self(this);
    std::optional<QString> copy;
    try {
        auto keeping = _config.callbacks.onKeepDraftAsConflictCopy(*note, draftJson);
        copy = co_await keeping;
    } catch (const std::exception& e) {
        qCWarning(lcEditor) << "[EditorPane] keeping the stale draft failed:" << e.what();
    }
    if (!self || noteSwitchGen != _state.noteSwitchGen)
        co_return;
    if (copy && !copy->isEmpty())
        showDisplacedByConflictNotice(*copy);
    else
        qCWarning(lcEditor) << "[EditorPane] stale draft could not be kept aside; it is restored instead";
}

// --- Reload after an outside change ---

QCoro::Task<void> EditorPane::reloadFromPrimaryJson()
{
    const QPointer<EditorPane> self(this);
    const QString path = _config.note->filePath;
    const QString id = noteId();
    const auto same = [self, path] { return self && self->_config.note->filePath == path; };
    std::optional<ReloadAnchor> anchor = _wys->captureReloadAnchor();
    std::optional<double> scroll;
    if (_editor)
        scroll = _wys->scrollOffset();
    // Edits typed before the outside change are queued now, so the note service merges them
    // with the new version (or keeps them as a conflict copy) instead of their being dropped.
    if (isWysiwyg())
        _wys->flushDraftNow(QStringLiteral("before_reload"));
    _services.notes->clearPrimaryJsonCache(id);
    ++_state.reloadGen;
    _services.notes->armReemitProbe(id);
    auto restoring = tryRestoreDraftPayloadForWys();
    co_await restoring;
    if (!same())
        co_return;
    afterFrame([this, path, anchor, scroll] {
        if (_config.note->filePath != path)
            return;
        if (forceEmitAsReloadReemit()) {
            restoreAfterWysReload(anchor, path, scroll, 0);
            return;
        }
        startTimer(kRetryMs, [this, path, anchor, scroll] {
            if (_config.note->filePath != path)
                return;
            forceEmitAsReloadReemit();
            restoreAfterWysReload(anchor, path, scroll, 0);
        });
    });
}

bool EditorPane::forceEmitAsReloadReemit()
{
    _state.reloadReemitActive = true;
    bool emitted = false;
    try {
        emitted = _wys->forceEmitDraft();
    } catch (...) {
        _state.reloadReemitActive = false;
        throw;
    }
    _state.reloadReemitActive = false;
    return emitted;
}

void EditorPane::restoreAfterWysReload(std::optional<ReloadAnchor> anchor, QString notePath,
                                       std::optional<double> scrollOffset, int attempt)
{
    if (_config.note->filePath != notePath)
        return;
    const bool anchorDone = !anchor || _wys->restoreReloadAnchor(*anchor);
    bool scrollDone = !scrollOffset;
    if (scrollOffset && _editor && _editor->view()) {
        QScrollBar* bar = _editor->view()->verticalScrollBar();
        const double max = bar->maximum();
        bar->setValue(int(std::clamp(*scrollOffset, 0.0, max)));
        scrollDone = *scrollOffset <= max;
    }
    if ((anchorDone && scrollDone) || attempt >= 10)
        return;
    startTimer(kRetryMs, [this, a = anchorDone ? std::nullopt : anchor, notePath,
                          s = scrollDone ? std::nullopt : scrollOffset, attempt] {
        restoreAfterWysReload(a, notePath, s, attempt + 1);
    });
}

// --- Notice bar ---

void EditorPane::showDisplacedByConflictNotice(const QString& conflictCopyPath)
{
    if (conflictCopyPath.isEmpty())
        return;
    _state.displacedNotice = conflictCopyPath;
    refreshNotice();
}

void EditorPane::syncDisplacedNoticeWithConflictState(bool noteStillHasConflict)
{
    if (noteStillHasConflict || !_state.displacedNotice)
        return;
    _state.displacedNotice.reset();
    refreshNotice();
}

bool EditorPane::isNoticeShown() const
{
    return _state.displacedNotice || !_lastSaveError.isEmpty();
}

QString EditorPane::noticeText() const
{
    return isNoticeShown() ? _noticeLabel->text() : QString();
}

void EditorPane::refreshNotice()
{
    if (!_lastSaveError.isEmpty()) {
        _noticeLabel->setText(_lastSaveError);
        _noticeView->hide();
        _noticeRetry->show();
    } else if (_state.displacedNotice) {
        _noticeLabel->setText(S::tr(QStringLiteral("This note was replaced by another version; your text was kept as a copy."),
                                    QStringLiteral("这篇笔记已被另一个版本替换；你的内容已另存为副本。")));
        _noticeView->setVisible(_config.callbacks.onOpenConflicts && !_config.isChildWindow);
        _noticeRetry->hide();
    }
    _notice->setVisible(isNoticeShown());
    Q_EMIT noticeChanged();
}

} // namespace zn
