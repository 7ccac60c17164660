#include "services/notes/note_service.h"

#include "services/notes/deck_data.h"
#include "services/notes/note_service_internal.h"
#include "utils/log_categories.h"

namespace zn {

using nlohmann::ordered_json;
using note_service_detail::compactText;
using note_service_detail::errorText;
using note_service_detail::indexFieldsOf;

// ---- metadata and decks -------------------------------------------------------------------

QCoro::Task<std::optional<NoteEntry>> NoteService::saveNote(NoteEntry entry)
{
    if (entry.isEncrypted) {
        // A masked entry holds a placeholder, not the note: saving it would overwrite the real one.
        qCWarning(lcNotes) << "refused to save a masked note";
        co_return std::nullopt;
    }
    const AliveFlag alive = _alive;
    const QString fingerprint = QString::number(computeFingerprint(entry));
    if (_savedFingerprints.value(entry.filePath) != fingerprint) {
        const qint64 nowMs = now();
        entry.meta.updatedMs = nowMs;
        if (!entry.meta.createdMs)
            entry.meta.createdMs = nowMs;
    }
    QString id = entry.filePath.section(u'/', -1);
    if (id.endsWith(QLatin1String(".md.enc")))
        id.chop(7);
    else if (id.endsWith(QLatin1String(".md")))
        id.chop(3);
    try {
        if (!_deps.store)
            throw NoteStoreError("EncryptedRepo not initialized");
        NoteIndexFields fields = indexFieldsOf(entry.meta);
        fields.updatedMs = now();
        auto updating = _deps.store->updateIndexMeta(id, fields);
        co_await updating;
    } catch (const std::exception& e) {
        qCWarning(lcNotes) << "saving note metadata failed:" << errorText(e);
        throw;
    }
    entry.dirty = false;
    if (!*alive)
        co_return entry;
    _savedFingerprints.insert(entry.filePath, fingerprint);
    co_return entry;
}

QCoro::Task<bool> NoteService::updateDeckData(ordered_json deck, QString noteId)
{
    try {
        // Lock before reading: a flush that lands between the read and the write would
        // otherwise be overwritten by the patched older version.
        const AliveFlag alive = _alive;
        auto locking = lockNote(noteId);
        KeyedAsyncMutex::Guard lock = co_await locking;
        if (!*alive)
            co_return false;
        auto reading = tryReadPrimaryJson(noteId);
        std::optional<ordered_json> pj = co_await reading;
        if (!*alive)
            co_return false;
        if (!pj || !patchDeckDataInPrimaryJson(*pj, deck, now()))
            co_return false;
        if (!_deps.store)
            throw NoteStoreError("EncryptedRepo not initialized");
        _cache.put(noteId, *pj);
        _ownWrites.insert(noteId);
        try {
            const QString text = compactText(*pj);
            auto writing = _deps.store->writePrimaryJson(noteId, *pj, text, std::nullopt, false);
            co_await writing;
        } catch (...) {
            if (!*alive)
                throw;
            _ownWrites.remove(noteId);
            clearPrimaryJsonCache(noteId);
            throw;
        }
        if (*alive)
            _ownWrites.remove(noteId);
        co_return true;
    } catch (const std::exception& e) {
        qCWarning(lcNotes) << "updating deck data failed:" << errorText(e);
        co_return false;
    }
}

QCoro::Task<QStringList> NoteService::listDeckAttachments(QString noteId)
{
    try {
        if (!_deps.store)
            throw NoteStoreError("EncryptedRepo not initialized");
        QStringList out;
        auto listing = _deps.store->listAttachmentNames(noteId);
        const QStringList names = co_await listing;
        for (const auto& name : names)
            if (isDeckImageName(name))
                out.append(name);
        co_return out;
    } catch (const std::exception& e) {
        qCWarning(lcNotes) << "listing deck pictures failed:" << errorText(e);
        co_return QStringList();
    }
}

QCoro::Task<std::optional<QString>> NoteService::saveDeckAttachment(QByteArray bytes, QString fileName, QString noteId)
{
    try {
        if (!_deps.store)
            throw NoteStoreError("EncryptedRepo not initialized");
        auto saving = _deps.store->saveAttachment(bytes, noteId, fileName);
        co_return co_await saving;
    } catch (const std::exception& e) {
        qCWarning(lcNotes) << "saving a deck picture failed:" << errorText(e);
        co_return std::nullopt;
    }
}

} // namespace zn
