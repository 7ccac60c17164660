#include "services/vault/encrypted_repo_note_store.h"

#include "services/vault/encrypted_repo.h"

namespace zn {
namespace {

using ojson = nlohmann::ordered_json;

const EncryptedRepoNoteStore* g_listenerOwner = nullptr;

[[noreturn]] void rethrowAsStoreError()
{
    try {
        throw;
    } catch (const NoteStoreError&) {
        throw;
    } catch (const VaultError& e) {
        throw NoteStoreError(e.message().toStdString());
    } catch (const std::exception& e) {
        throw NoteStoreError(e.what());
    }
}

} // namespace

// Coroutine parameters are references: each call copies what it needs before its first
// suspension, so a caller's temporaries may go away meanwhile.

EncryptedRepoNoteStore::EncryptedRepoNoteStore(EncryptedRepo& repo) : _repo(repo), _alive(std::make_shared<int>(0))
{
    std::weak_ptr<int> alive = _alive;
    g_listenerOwner = this;
    EncryptedRepo::primaryJsonWriteListener = [this, alive](const QString& noteId) {
        if (alive.lock())
            notifyPrimaryJsonWritten(noteId);
    };
}

EncryptedRepoNoteStore::~EncryptedRepoNoteStore()
{
    if (g_listenerOwner == this) {
        EncryptedRepo::primaryJsonWriteListener = {};
        g_listenerOwner = nullptr;
    }
}

void EncryptedRepoNoteStore::applyIndexFields(const NoteIndexFields& f, IndexRecord& r)
{
    if (f.title)
        r.title = *f.title;
    if (f.aliases)
        r.aliases = *f.aliases;
    if (f.tags)
        r.tags = *f.tags;
    if (f.pinned)
        r.pinned = *f.pinned;
    if (f.hidden)
        r.hidden = *f.hidden;
    if (f.kind)
        r.kind = *f.kind;
    if (f.dueDateMs)
        r.dueDateMs = *f.dueDateMs;
    if (f.isDeck)
        r.isDeck = *f.isDeck;
    if (f.origin)
        r.origin = *f.origin;
    if (f.updatedMs)
        r.updatedMs = *f.updatedMs;
}

bool EncryptedRepoNoteStore::isUnlocked() const
{
    return _repo.isUnlocked();
}

QCoro::Task<std::optional<ojson>> EncryptedRepoNoteStore::readPrimaryJson(QString noteId,
                                                                         std::optional<QString> npPassword)
{
    const QString id = noteId;
    try {
        auto read = _repo.readPrimaryJson(id, npPassword);
        co_return co_await read;
    } catch (...) {
        rethrowAsStoreError();
    }
}

QCoro::Task<void> EncryptedRepoNoteStore::writePrimaryJson(QString noteId, ojson document,
                                                          QString preEncodedJson,
                                                          std::optional<NoteIndexFields> indexFields, bool silent)
{
    const QString id = noteId;
    PrimaryJsonWriteOptions options;
    options.preEncodedJson = preEncodedJson;
    options.silent = silent;
    if (indexFields)
        options.mutateMeta = [fields = *indexFields](IndexRecord& r) { applyIndexFields(fields, r); };
    try {
        // The repository's listener reports the write to the note service.
        auto write = _repo.writePrimaryJson(id, document, std::move(options));
        co_await write;
    } catch (...) {
        rethrowAsStoreError();
    }
}

bool EncryptedRepoNoteStore::primaryJsonExists(const QString& noteId) const
{
    return _repo.primaryJsonExists(noteId);
}

QCoro::Task<std::optional<ojson>> EncryptedRepoNoteStore::decryptPrimaryJsonContent(QString noteId,
                                                                                    QString envelopeText)
{
    auto task = _repo.decryptPrimaryJsonContent(noteId, envelopeText);
    co_return co_await task;
}

QCoro::Task<std::optional<ojson>> EncryptedRepoNoteStore::decryptPrimaryJsonFile(QString noteId,
                                                                                 QString filePath)
{
    auto task = _repo.decryptPrimaryJsonFile(noteId, filePath);
    co_return co_await task;
}

QCoro::Task<std::optional<QString>> EncryptedRepoNoteStore::encryptPrimaryJsonContent(QString noteId,
                                                                                      ojson document)
{
    auto task = _repo.encryptPrimaryJsonContent(noteId, document);
    co_return co_await task;
}

QCoro::Task<bool> EncryptedRepoNoteStore::hasNotePassword(QString noteId)
{
    const QString id = noteId;
    try {
        auto task = _repo.hasNotePassword(id);
        co_return co_await task;
    } catch (...) {
        rethrowAsStoreError();
    }
}

QCoro::Task<bool> EncryptedRepoNoteStore::hasIndexRecord(QString noteId)
{
    const QString id = noteId;
    try {
        auto task = _repo.hasIndexRecord(id);
        co_return co_await task;
    } catch (...) {
        rethrowAsStoreError();
    }
}

bool EncryptedRepoNoteStore::hasMkWrap(const QString& noteId) const
{
    return _repo.noteHasMkWrap(noteId);
}

QCoro::Task<QByteArray> EncryptedRepoNoteStore::encryptDraftBytesWithNoteDek(QByteArray utf8, QString noteId)
{
    try {
        auto task = _repo.encryptDraftBytesWithNoteDek(std::move(utf8), std::move(noteId));
        co_return co_await task;
    } catch (...) {
        rethrowAsStoreError();
    }
}

QCoro::Task<QString> EncryptedRepoNoteStore::encryptDraftPayloadWithNoteDek(QString text, QString noteId)
{
    const QString payload = text;
    const QString id = noteId;
    try {
        auto task = _repo.encryptDraftPayloadWithNoteDek(payload, id);
        co_return co_await task;
    } catch (...) {
        rethrowAsStoreError();
    }
}

QCoro::Task<QString> EncryptedRepoNoteStore::decryptDraftPayloadWithNoteDek(QString noteId,
                                                                           QString envelope,
                                                                           std::optional<QString> npPassword)
{
    const QString id = noteId;
    const QString text = envelope;
    try {
        auto task = _repo.decryptDraftPayloadWithNoteDek(id, text, npPassword);
        co_return co_await task;
    } catch (...) {
        rethrowAsStoreError();
    }
}

QCoro::Task<void> EncryptedRepoNoteStore::updateIndexMeta(QString noteId, NoteIndexFields fields)
{
    const QString id = noteId;
    const NoteIndexFields copy = fields;
    try {
        auto task = _repo.updateIndexMeta(id, [copy](IndexRecord& r) { applyIndexFields(copy, r); });
        co_await task;
    } catch (...) {
        rethrowAsStoreError();
    }
}

QCoro::Task<QStringList> EncryptedRepoNoteStore::listAttachmentNames(QString noteId)
{
    const QString id = noteId;
    try {
        auto task = _repo.listAttachmentNames(id);
        co_return co_await task;
    } catch (...) {
        rethrowAsStoreError();
    }
}

QCoro::Task<QString> EncryptedRepoNoteStore::saveAttachment(QByteArray bytes, QString noteId,
                                                           QString name)
{
    const QByteArray data = bytes;
    const QString id = noteId;
    const QString fileName = name;
    try {
        auto task = _repo.saveAttachment(data, id, fileName);
        co_return co_await task;
    } catch (...) {
        rethrowAsStoreError();
    }
}

} // namespace zn
