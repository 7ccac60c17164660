#include "services/vault/vault_index_store.h"

#include "services/vault/vault_context.h"
#include "utils/async_mutex.h"

#include "l10n/s.h"
#include "services/vault/index_json.h"
#include "utils/worker.h"
#include "utils/log_categories.h"
#include "services/vault/encrypted_repo_internal.h"

#include <QDebug>
#include <QtConcurrent/QtConcurrentRun>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTime>
#include <QTimeZone>

namespace zn {
namespace {

using ojson = nlohmann::ordered_json;

using repo_detail::stateError;

// A task of a repository that was dropped (the vault closed) while it was suspended.
void throwIfClosed(bool alive)
{
    if (!alive)
        throw VaultError(VaultError::Kind::state, QStringLiteral("The vault was closed"), QStringLiteral("closed"));
}

using repo_detail::missingRecord;

// The index JSON of an older, unencrypted vault: plain JSON text or base64 of it.
QString plainIndexText(const QString& text)
{
    try {
        const QByteArray decoded = VaultCrypto::b64d(QByteArrayView(text.trimmed().toLatin1()));
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString inner = decoder(decoded);
        if (!decoder.hasError() && !text.trimmed().isEmpty())
            return inner;
    } catch (const VaultError& e) {
        qCDebug(lcVault) << "the index text is not base64:" << e.message();
    }
    return text;
}

QList<VaultIndexStore::RecordPtr> recordsFromIndexJson(const ojson& json)
{
    if (!json.is_object())
        throw VaultError(VaultError::Kind::type, QStringLiteral("The index is not a JSON object"));
    QList<VaultIndexStore::RecordPtr> records;
    auto items = json.find("items");
    if (items == json.end() || items->is_null())
        return records;
    if (!items->is_array())
        throw VaultError(VaultError::Kind::type, QStringLiteral("The index member \"items\" is not a list"));
    records.reserve(qsizetype(items->size()));
    for (const ojson& item : *items)
        records.append(std::make_shared<IndexRecord>(IndexRecord::fromJson(item)));
    return records;
}

// The records of a decrypted index: read directly when the text is the usual shape,
// otherwise through the JSON library, which also words any error.
QList<VaultIndexStore::RecordPtr> recordsFromIndexBytes(QByteArrayView utf8, const char* notJson, const char* notObject)
{
    if (auto records = IndexJson::tryRead(utf8))
        return std::move(*records);
    const ojson json = ojson::parse(utf8.begin(), utf8.end(), nullptr, false);
    if (json.is_discarded())
        throw VaultError(VaultError::Kind::format, QString::fromLatin1(notJson));
    if (!json.is_object())
        throw VaultError(VaultError::Kind::type, QString::fromLatin1(notObject));
    return recordsFromIndexJson(json);
}

QList<VaultIndexStore::RecordPtr> recordsFromEnvelope(const SecretKey& key, const QString& envelope)
{
    QByteArray plain = VaultCrypto::decryptBytesWithDek(key, envelope);
    try {
        auto records = recordsFromIndexBytes(plain, "Decrypted content is not JSON", "Decrypted JSON is not an object");
        VaultCrypto::wipe(plain);
        return records;
    } catch (...) {
        VaultCrypto::wipe(plain);
        throw;
    }
}

struct ParsedIndex {
    bool needsKey = false; // an envelope, and no key to open it
    QList<VaultIndexStore::RecordPtr> records;
};

// Everything the parse of an index text does; on a worker for large texts.
ParsedIndex parseIndex(const QString& text, const SecretKey& key)
{
    ParsedIndex out;
    if (VaultCrypto::looksLikeEnvelope(text)) {
        if (key.isNull())
            out.needsKey = true;
        else
            out.records = recordsFromEnvelope(key, text);
        return out;
    }
    const QByteArray utf8 = plainIndexText(text).toUtf8();
    out.records = recordsFromIndexBytes(utf8, "The index is not valid JSON", "The index is not a JSON object");
    return out;
}

QString readIndexFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw VaultError(VaultError::Kind::io, QStringLiteral("Cannot read the index: ") + f.errorString());
    return QString::fromUtf8(f.readAll());
}

// A replaced index is freed on a worker: freeing ten thousand records takes the UI
// thread milliseconds. Records a caller still holds stay alive through their pointers.
void releaseOnWorker(QList<VaultIndexStore::RecordPtr> records)
{
    if (records.size() < 1000)
        return;
    (void)QtConcurrent::run([records = std::move(records)]() mutable { records.clear(); });
}

} // namespace

VaultIndexStore::VaultIndexStore(VaultContext* ctx) : _ctx(ctx), _saveLock(std::make_shared<AsyncMutex>()) {}

VaultIndexStore::~VaultIndexStore() = default;

QCoro::Task<QList<VaultIndexStore::RecordPtr>> VaultIndexStore::parseText(QString text, SecretKey key) const
{
    ParsedIndex parsed;
    try {
        if (text.size() > VaultCrypto::kWorkerTextThreshold) {
            auto task = runOnWorker([key, text] { return parseIndex(text, key); });
            parsed = co_await task;
        } else {
            parsed = parseIndex(text, key);
        }
    } catch (const VaultError& e) {
        // Only the envelope's decryption fails with these two kinds, never a plain index.
        if (e.kind() == VaultError::Kind::authentication || e.kind() == VaultError::Kind::argument)
            throw stateError(QStringLiteral("Master key incorrect, cannot unlock index"),
                             QStringLiteral("主口令不正确，无法解锁索引"), QStringLiteral("mk_incorrect"));
        throw;
    }
    if (parsed.needsKey)
        throw stateError(QStringLiteral("Vault not unlocked"), QStringLiteral("笔记库未解锁"), QStringLiteral("locked"));
    co_return std::move(parsed.records);
}

QCoro::Task<void> VaultIndexStore::load()
{
    // A large index is read and decoded on a worker too.
    QString text;
    if (QFileInfo(_ctx->indexEnc).size() > VaultCrypto::kWorkerTextThreshold) {
        auto read = runOnWorker([path = _ctx->indexEnc] { return readIndexFile(path); });
        text = co_await read;
    } else {
        text = readIndexFile(_ctx->indexEnc);
    }
    QList<RecordPtr> loaded;
    try {
        auto parse = parseText(text, _ctx->mk);
        loaded = co_await parse;
    } catch (const VaultError& e) {
        if (e.code() == QLatin1String("mk_incorrect"))
            _ctx->mk = SecretKey(); // forget the wrong key: the next operation asks again
        throw;
    }
    applyLoadedRecords(std::move(loaded));
}

void VaultIndexStore::applyLoadedRecords(QList<RecordPtr> loaded)
{
    if (_ctx->pendingInsertIds.isEmpty()) {
        releaseOnWorker(std::exchange(_ctx->records, std::move(loaded)));
        return;
    }
    QSet<QString> loadedIds;
    for (const RecordPtr& r : loaded)
        loadedIds.insert(r->id);
    QList<RecordPtr> pending;
    QStringList shortIds;
    for (const RecordPtr& r : std::as_const(_ctx->records)) {
        if (_ctx->pendingInsertIds.contains(r->id) && !loadedIds.contains(r->id)) {
            pending.append(r);
            shortIds.append(r->id.left(8));
        }
    }
    if (pending.isEmpty()) {
        releaseOnWorker(std::exchange(_ctx->records, std::move(loaded)));
        return;
    }
    qCInfo(lcVault).noquote() << QStringLiteral("index load keeps %1 insert(s) not yet on disk: %2")
                                     .arg(pending.size())
                                     .arg(shortIds.join(QStringLiteral(", ")));
    releaseOnWorker(std::exchange(_ctx->records, pending + loaded));
    saveLogged(); // not awaited: the load does not wait for the write
}

QCoro::Task<void> VaultIndexStore::saveLogged()
{
    // Nobody awaits this task: the repository may be gone when it resumes.
    const std::shared_ptr<bool> alive = _ctx->alive;
    try {
        auto write = save();
        co_await write;
    } catch (const std::exception& e) {
        if (*alive)
            qCWarning(lcVault) << "deferred index save failed:" << e.what();
    }
}

QCoro::Task<void> VaultIndexStore::save()
{
    if (_ctx->mk.isNull())
        throw stateError(QStringLiteral("Vault not unlocked"), QStringLiteral("笔记库未解锁"), QStringLiteral("locked"));
    // One save at a time, in call order: each writes the index as it stands when its turn
    // comes, so an older state can never land on disk after a newer one.
    const std::shared_ptr<bool> alive = _ctx->alive;
    const std::shared_ptr<AsyncMutex> saveLock = _saveLock;
    auto acquire = saveLock->lock();
    AsyncMutex::Guard guard = co_await acquire;
    throwIfClosed(*alive);
    if (_ctx->mk.isNull())
        throw stateError(QStringLiteral("Vault not unlocked"), QStringLiteral("笔记库未解锁"), QStringLiteral("locked"));
    // The snapshot of the current file is read on a worker meanwhile. The records are
    // written here (cheaper than copying them for a worker) and encrypted on a worker.
    auto snapshot = snapshotCurrent(); // never fails
    QSet<QString> insertsWritten; // only these stop being pending once the file is written
    for (const RecordPtr& r : std::as_const(_ctx->records)) {
        r->hasNp = r->hasWrap("np");
        if (_ctx->pendingInsertIds.contains(r->id))
            insertsWritten.insert(r->id);
    }
    auto json = std::make_shared<QByteArray>(IndexJson::write(_ctx->records));
    auto encrypt = runOnWorker([key = _ctx->mk, json] {
        QString envelope = VaultCrypto::encryptBytesWithDek(key, *json);
        VaultCrypto::wipe(*json); // note titles in the clear
        return envelope;
    });
    co_await snapshot;
    throwIfClosed(*alive);
    const QString envelope = co_await encrypt;
    throwIfClosed(*alive);
    if (_beforeWrite) {
        auto before = _beforeWrite();
        co_await before;
        throwIfClosed(*alive);
    }
    auto write = _ctx->writeAtomic(_ctx->indexEnc, envelope);
    co_await write;
    throwIfClosed(*alive);
    _ctx->pendingInsertIds.subtract(insertsWritten);
}

QCoro::Task<VaultIndexStore::RecordPtr> VaultIndexStore::getRecord(QString id)
{
    if (RecordPtr r = _ctx->findRecord(id))
        co_return r;
    auto reload = load();
    co_await reload;
    if (RecordPtr r = _ctx->findRecord(id))
        co_return r;
    auto existsIn = [&id](const QString& dir) {
        const QDir d(dir);
        return QFileInfo::exists(d.filePath(id + QStringLiteral(".json.enc")))
               || QFileInfo::exists(d.filePath(id + QStringLiteral(".md.enc")))
               || QFileInfo::exists(d.filePath(id + QStringLiteral(".md")));
    };
    auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    qCWarning(lcVault).noquote() << QStringLiteral("the index has no record for id=%1 (records=%2 fileInNotes=%3 "
                                                   "fileInTrash=%4 pendingInsert=%5)")
                              .arg(id)
                              .arg(_ctx->records.size())
                              .arg(flag(existsIn(_ctx->notesDir)), flag(existsIn(_ctx->trashDir)),
                                   flag(_ctx->pendingInsertIds.contains(id)));
    throw missingRecord(id);
}

QCoro::Task<VaultIndexStore::RecordPtr> VaultIndexStore::findRecordReloading(QString id)
{
    if (RecordPtr r = _ctx->findRecord(id))
        co_return r;
    co_await load();
    if (RecordPtr r = _ctx->findRecord(id))
        co_return r;
    throw missingRecord(id);
}

QCoro::Task<bool> VaultIndexStore::hasRecord(QString id)
{
    if (_ctx->findRecord(id))
        co_return true;
    auto reload = load();
    co_await reload;
    co_return _ctx->findRecord(id) != nullptr;
}

QList<VaultIndexStore::RecordPtr> VaultIndexStore::records(bool trashed) const
{
    QList<RecordPtr> out;
    for (const RecordPtr& r : std::as_const(_ctx->records))
        if (r->trashed == trashed)
            out.append(r);
    return out;
}

void VaultIndexStore::insert(IndexRecord record)
{
    _ctx->pendingInsertIds.insert(record.id);
    _ctx->records.prepend(std::make_shared<IndexRecord>(std::move(record)));
}

// Takes records inserted since the last index save back out of the in-memory index (an
// import whose commit failed); saved records are never touched.
void VaultIndexStore::discardInserted(const QStringList& ids)
{
    for (const QString& id : ids) {
        if (!_ctx->pendingInsertIds.contains(id))
            continue;
        _ctx->pendingInsertIds.remove(id);
        _ctx->records.removeIf([&](const RecordPtr& r) { return r->id == id; });
    }
}

QCoro::Task<void> VaultIndexStore::updateMeta(QString id, RecordChange change)
{
    RecordPtr r = _ctx->findRecord(id);
    if (!r)
        co_return;
    change(*r);
    r->updatedMs = _ctx->now();
    auto write = save();
    co_await write;
}

QCoro::Task<void> VaultIndexStore::batchUpdateMeta(std::vector<std::pair<QString, RecordChange>> changes,
                                                 bool preserveUpdatedMs)
{
    if (_ctx->mk.isNull())
        throw stateError(QStringLiteral("Vault not unlocked: modifications prohibited"),
                         QStringLiteral("仓库未解锁：禁止修改操作"), QStringLiteral("locked"));
    if (changes.empty())
        co_return;
    const qint64 now = _ctx->now();
    for (auto& [id, change] : changes) {
        RecordPtr r = _ctx->findRecord(id);
        if (!r)
            continue;
        change(*r);
        if (!preserveUpdatedMs)
            r->updatedMs = now;
    }
    auto write = save();
    co_await write;
}

QCoro::Task<void> VaultIndexStore::setCreatedDate(QString id, QDate date)
{
    RecordPtr r = _ctx->findRecord(id);
    if (!r)
        throw missingRecord(id);
    QTime time(0, 0);
    if (r->createdMs > 0)
        time = QDateTime::fromMSecsSinceEpoch(r->createdMs, Qt::LocalTime).time();
    QDateTime when(date, time, Qt::LocalTime);
    const QDateTime lowest(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime);
    const QDateTime highest = QDateTime(QDate(2100, 1, 1), QTime(0, 0), Qt::LocalTime).addMSecs(-1);
    if (!when.isValid() || when < lowest)
        when = lowest;
    else if (when > highest)
        when = highest;
    r->createdMs = when.toMSecsSinceEpoch();
    r->updatedMs = _ctx->now();
    auto write = save();
    co_await write;
}

} // namespace zn
