// Note files: creating a note, its primary JSON, legacy Markdown files, and texts
// encrypted under a note's key for callers that keep them elsewhere.
#include "services/vault/vault_note_files.h"

#include "services/vault/vault_context.h"
#include "services/vault/vault_index_store.h"

#include "core/diagnostic_log.h"
#include "services/vault/encrypted_repo_internal.h"
#include "utils/worker.h"

#include <QDebug>
#include <QUuid>

namespace zn {

std::function<void(const QString&)> VaultNoteFiles::writeListener;

namespace {

using ojson = nlohmann::ordered_json;
using namespace repo_detail;

QString newNoteUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

ojson initialPrimaryJson(const QString& id, const QString& kind, const QString& title, qint64 now)
{
    const std::string bid = newNoteUuid().toStdString();
    ojson meta = ojson::object();
    meta["title"] = title.toStdString();
    meta["created_at"] = now;
    meta["updated_at"] = now;
    meta["status"] = "active";
    meta["pinned"] = false;
    meta["kind"] = kind.toStdString();
    meta["sort_hints"] = ojson::object();
    meta["flags"] = ojson::object();

    ojson block = ojson::object();
    block["id"] = bid;
    block["type"] = "paragraph";
    block["content"] = ojson{{"text", ""}, {"spans", ojson::array()}};
    block["attrs"] = ojson::object();
    ojson doc = ojson::object();
    doc["payload_kind"] = "blocks_v2_primary";
    doc["root"] = ojson::array({bid});
    doc["blocks"] = ojson::object();
    doc["blocks"][bid] = std::move(block);

    ojson lock = ojson::object();
    lock["required"] = false;
    lock["title_visible"] = true;
    lock["cache_policy"] = "session";
    ojson security = ojson::object();
    security["secondary_lock"] = std::move(lock);
    security["access"] = ojson::object();
    security["rules_version"] = 1;

    ojson resources = ojson::object();
    resources["registry_version"] = 1;
    resources["items"] = ojson::object();
    resources["inline_refs"] = ojson::array();
    resources["attachments"] = ojson::array();

    ojson policy = ojson::object();
    policy["dynamic_enabled"] = true;
    policy["allow_multi_parent"] = false;
    ojson tags = ojson::object();
    tags["assignments"] = ojson::array();
    tags["policy"] = std::move(policy);
    tags["styles"] = ojson::object();

    ojson pj = ojson::object();
    pj["format"] = "duzovu.primary";
    pj["schema_version"] = 2;
    pj["note_id"] = id.toStdString();
    pj["meta"] = std::move(meta);
    pj["doc"] = std::move(doc);
    pj["security"] = std::move(security);
    pj["resources"] = std::move(resources);
    pj["refs"] = ojson{{"declared", ojson::object()}};
    pj["tags"] = std::move(tags);
    return pj;
}

void checkPrimaryFormat(const ojson& map)
{
    auto text = [&](const char* key) -> std::optional<QString> {
        auto it = map.find(key);
        if (it == map.end() || it->is_null())
            return std::nullopt;
        return it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
    };
    const auto format = text("format");
    if (format == QStringLiteral("duzovu.primary"))
        return;
    const auto schema = text("schema");
    if (schema == QStringLiteral("blocks_v1_primary"))
        return;
    const QString value = format ? *format : (schema ? *schema : QStringLiteral("null"));
    throw VaultError(VaultError::Kind::state,
                     QStringLiteral("Unknown schema: %1 (expected duzovu.primary or blocks_v1_primary)").arg(value),
                     QStringLiteral("unknown_schema"));
}

// Reads, decrypts and parses a primary file; large files go to a worker whole, so the
// event loop never waits on the disk for them.
QCoro::Task<ojson> readAndParse(SecretKey dek, QString path)
{
    if (QFileInfo(path).size() > VaultCrypto::kWorkerTextThreshold) {
        auto task = runOnWorker([dek, path] { return VaultCrypto::decryptAndParse(dek, readTextOrThrow(path)); });
        co_return co_await task;
    }
    co_return VaultCrypto::decryptAndParse(dek, readTextOrThrow(path));
}

QCoro::Task<QString> readAndDecryptText(SecretKey dek, QString path)
{
    if (QFileInfo(path).size() > VaultCrypto::kWorkerTextThreshold) {
        auto task = runOnWorker([dek, path] { return VaultCrypto::decryptTextWithDek(dek, readTextOrThrow(path)); });
        co_return co_await task;
    }
    co_return VaultCrypto::decryptTextWithDek(dek, readTextOrThrow(path));
}

} // namespace

// ---- key selection ----

QCoro::Task<SecretKey> VaultNoteFiles::unwrapWithNotePassword(ojson np, QString password)
{
    auto salt = np.find("salt");
    auto iter = np.find("iter");
    if (salt == np.end() || !salt->is_string() || iter == np.end() || !iter->is_number())
        throw stateError(QStringLiteral("Note password parameters missing (salt/iter)"),
                         QStringLiteral("笔记密码参数缺失（salt/iter）"), QStringLiteral("np_params_missing"));
    MkKdfParams params;
    params.salt = QString::fromStdString(salt->get<std::string>());
    // Bounded like the key file: a hostile note file must not demand endless derivation.
    params.iter = jsonWholeNumber(*iter).value_or(0);
    if (!params.iterationsInBounds())
        throw stateError(QStringLiteral("The note's password asks for %1 key-derivation rounds; only 100,000 to "
                                        "10,000,000 are allowed.")
                             .arg(params.iter),
                         QStringLiteral("笔记密码要求 %1 轮密钥派生，只允许 100,000 到 10,000,000 轮。").arg(params.iter),
                         QStringLiteral("kdf_iterations_out_of_range"));
    const Wrapped wrapped = Wrapped::fromJson(np);
    SecretKey kek;
    try {
        auto derive = VaultCrypto::deriveMk(password, params);
        kek = co_await derive;
    } catch (const VaultError&) {
        throw VaultError(VaultError::Kind::state, QStringLiteral("NP_BAD_PASSWORD"), QStringLiteral("np_bad_password"));
    }
    co_return unwrapOrBadPassword(kek, wrapped);
}

SecretKey VaultNoteFiles::unwrapOrBadPassword(const SecretKey& kek, const Wrapped& wrapped)
{
    try {
        return VaultCrypto::unwrapDek(kek, wrapped);
    } catch (const VaultError&) {
        throw VaultError(VaultError::Kind::state, QStringLiteral("NP_BAD_PASSWORD"), QStringLiteral("np_bad_password"));
    }
}

QCoro::Task<SecretKey> VaultNoteFiles::noteKeyForReading(RecordPtr record, std::optional<QString> npPassword,
                                                        std::optional<QString> npKeyB64, bool countHasNpFlag)
{
    const bool hasNpWrap = record->hasWrap("np");
    const bool locked = hasNpWrap || (countHasNpFlag && record->hasNp);
    auto notLocked = [] {
        return stateError(QStringLiteral("This note is not locked"), QStringLiteral("该笔记未锁定"),
                          QStringLiteral("np_not_locked"));
    };
    if (npPassword) {
        if (!hasNpWrap)
            throw notLocked();
        const ojson np = record->wraps["np"];
        auto unwrap = unwrapWithNotePassword(np, *npPassword);
        co_return co_await unwrap;
    }
    if (npKeyB64 && locked) {
        if (!hasNpWrap)
            throw notLocked();
        SecretKey kek;
        try {
            QByteArray raw = VaultCrypto::b64d(*npKeyB64);
            kek = SecretKey(raw);
            VaultCrypto::wipe(raw);
        } catch (const VaultError&) {
            throw VaultError(VaultError::Kind::state, QStringLiteral("NP_BAD_PASSWORD"), QStringLiteral("np_bad_password"));
        }
        co_return unwrapOrBadPassword(kek, Wrapped::fromJson(record->wraps["np"]));
    }
    if (locked)
        throw stateError(QStringLiteral("Note password required"), QStringLiteral("需要笔记密码"),
                         QStringLiteral("np_required"));
    if (_ctx->mk.isNull())
        throw stateError(QStringLiteral("Vault not unlocked"), QStringLiteral("笔记库未解锁"), QStringLiteral("locked"));
    if (!record->hasWrap("mk"))
        throw stateError(QStringLiteral("Record missing available DEK wrap"), QStringLiteral("记录缺少可用的 DEK 包裹"),
                         QStringLiteral("missing_dek_wrap"));
    co_return VaultCrypto::unwrapDek(_ctx->mk, Wrapped::fromJson(record->wraps["mk"]));
}

SecretKey VaultNoteFiles::noteKeyByMk(const IndexRecord& record) const
{
    return VaultCrypto::unwrapDek(_ctx->mk, Wrapped::fromJson(record.wraps["mk"]));
}

// ---- creating ----

QCoro::Task<VaultNoteFiles::RecordPtr> VaultNoteFiles::create(QString kind, QStringList tags, QString title,
                                                            std::optional<QString> initialPlain)
{
    if (_ctx->mk.isNull())
        throw stateError(QStringLiteral("Vault not unlocked: create/write prohibited"),
                         QStringLiteral("仓库未解锁：禁止新建/写入操作"), QStringLiteral("locked"));
    const qint64 now = _ctx->now();
    const QString id = newNoteUuid();
    QByteArray raw = VaultCrypto::randBytes(VaultCrypto::kKeyLength);
    const SecretKey dek(raw);
    VaultCrypto::wipe(raw);
    const Wrapped wrap = VaultCrypto::wrapDek(_ctx->mk, dek);

    // The file comes first: a failed write adds nothing to the index.
    if (initialPlain && !initialPlain->isEmpty()) {
        auto encrypt = VaultCrypto::encryptTextAuto(dek, *initialPlain);
        const QString envelope = co_await encrypt;
        auto write = _ctx->writeAtomic(_ctx->noteFile(id, ".md.enc"), envelope);
        co_await write;
    } else {
        const std::string json = initialPrimaryJson(id, kind, title, now).dump();
        auto encrypt = VaultCrypto::encryptTextAuto(dek, QString::fromStdString(json));
        const QString envelope = co_await encrypt;
        auto write = _ctx->writeAtomic(_ctx->noteFile(id, ".json.enc"), envelope);
        co_await write;
    }

    auto record = std::make_shared<IndexRecord>();
    record->id = id;
    record->kind = kind;
    record->title = title;
    record->tags = tags;
    record->createdMs = now;
    record->updatedMs = now;
    record->wraps = ojson::object();
    record->wraps["mk"] = wrap.toJson();
    _ctx->records.prepend(record);
    _ctx->pendingInsertIds.insert(id); // kept across a reload until the index is saved
    co_await _index->save();
    co_return record;
}

// ---- the primary file ----

QCoro::Task<void> VaultNoteFiles::writePrimaryJson(QString id, ojson json, PrimaryJsonWriteOptions options)
{
    const bool logStorage = DiagnosticLog::instance().fileLogEnabled();
    if (_ctx->mk.isNull())
        throw lockedForWrite();
    const QString path = _ctx->noteFile(id, ".json.enc");
    auto get = _index->getRecord(id);
    const RecordPtr record = co_await get;
    if (!record->hasWrap("mk"))
        throw missingMkWrapForSave();
    const SecretKey dek = noteKeyByMk(*record);
    const QString text = options.preEncodedJson ? *options.preEncodedJson : QString::fromStdString(json.dump());

    auto encrypt = VaultCrypto::encryptTextAuto(dek, text);
    const QString envelope = co_await encrypt;
    auto write = _ctx->writeAtomic(path, envelope);
    co_await write;

    if (logStorage) {
        QString detail;
        if (auto doc = json.find("doc"); doc != json.end() && doc->is_object()) {
            if (auto root = doc->find("root"); root != doc->end() && root->is_array())
                detail = QStringLiteral("rootLen=%1").arg(root->size());
        }
        DiagnosticLog::instance().recordStorage(QStringLiteral("encWritePJ"),
                                                options.silent ? QStringLiteral("silent") : QStringLiteral("written"),
                                                id, QStringLiteral("unknown"), detail);
    }
    if (writeListener) {
        try {
            writeListener(id);
        } catch (...) {
            qCWarning(lcVault) << "the primary JSON write listener failed:" << repo_detail::currentErrorText();
        }
    }

    // The record may have been replaced by an index reload while the file was written.
    const RecordPtr current = _ctx->findRecord(id);
    if (options.mutateMeta) {
        if (current) {
            options.mutateMeta(*current);
            if (!options.silent)
                current->updatedMs = _ctx->now();
        }
        co_await _index->save();
    } else if (options.silent) {
        co_await _index->save();
    }
}

QCoro::Task<std::optional<ojson>> VaultNoteFiles::readPrimaryJson(QString id, std::optional<QString> npPassword,
                                                                std::optional<QString> npKeyB64)
{
    QString path = _ctx->noteFile(id, ".json.enc");
    if (!QFileInfo::exists(path)) {
        path = _ctx->trashFile(id, ".json.enc");
        if (!QFileInfo::exists(path))
            co_return std::nullopt;
    }
    auto read = readPrimaryJsonFromPath(id, path, npKeyB64, npPassword);
    co_return co_await read;
}

QCoro::Task<ojson> VaultNoteFiles::readPrimaryJsonFromPath(QString id, QString path, std::optional<QString> npKeyB64,
                                                          std::optional<QString> npPassword)
{
    auto find = _index->findRecordReloading(id);
    const RecordPtr record = co_await find;
    auto choose = noteKeyForReading(record, npPassword, npKeyB64, false);
    const SecretKey dek = co_await choose;
    auto read = readAndParse(dek, path);
    ojson map = co_await read;
    checkPrimaryFormat(map);
    co_return map;
}

QCoro::Task<QString> VaultNoteFiles::readPlain(QString id, std::optional<QString> npPassword)
{
    VaultContext::checkNoteId(id);
    auto find = _index->findRecordReloading(id);
    const RecordPtr record = co_await find;
    QStringList candidates = {_ctx->noteFile(id, ".md.enc"), _ctx->noteFile(id, ".md")};
    const QStringList inTrash = {_ctx->trashFile(id, ".md.enc"), _ctx->trashFile(id, ".md")};
    candidates = record->trashed ? inTrash + candidates : candidates + inTrash;
    QString found;
    for (const QString& c : std::as_const(candidates)) {
        if (QFileInfo::exists(c)) {
            found = c;
            break;
        }
    }
    if (found.isEmpty())
        throw VaultError(VaultError::Kind::state, QStringLiteral("Note file not found: id=") + id,
                         QStringLiteral("note_file_missing"));
    auto choose = noteKeyForReading(record, npPassword, std::nullopt, false);
    const SecretKey dek = co_await choose;
    auto read = readAndDecryptText(dek, found);
    co_return co_await read;
}

bool VaultNoteFiles::primaryJsonExists(const QString& id) const
{
    // A bad id names no file: nothing can exist there.
    return VaultContext::isValidNoteId(id) && QFileInfo::exists(_ctx->noteFile(id, ".json.enc"));
}

// ---- best-effort conversions: null instead of an error ----

SecretKey VaultNoteFiles::noteKeyOrNull(const QString& id) const
{
    if (_ctx->mk.isNull() || !VaultContext::isValidNoteId(id))
        return {};
    const RecordPtr record = _ctx->findRecord(id);
    if (!record || !record->hasWrap("mk"))
        return {};
    try {
        return noteKeyByMk(*record);
    } catch (...) {
        return {};
    }
}

QCoro::Task<std::optional<QString>> VaultNoteFiles::encryptPrimaryJsonContent(QString id, ojson json)
{
    const SecretKey dek = noteKeyOrNull(id);
    if (dek.isNull())
        co_return std::nullopt;
    try {
        co_return VaultCrypto::encryptTextWithDek(dek, QString::fromStdString(json.dump()));
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<ojson>> VaultNoteFiles::decryptPrimaryJsonContent(QString id, QString envelope)
{
    const SecretKey dek = noteKeyOrNull(id);
    if (dek.isNull())
        co_return std::nullopt;
    try {
        if (envelope.size() > VaultCrypto::kWorkerTextThreshold) {
            auto task = VaultCrypto::decryptAndParseOnWorker(dek, envelope);
            co_return co_await task;
        }
        co_return VaultCrypto::decryptAndParse(dek, envelope);
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<ojson>> VaultNoteFiles::decryptPrimaryJsonFile(QString id, QString filePath)
{
    const SecretKey dek = noteKeyOrNull(id);
    if (dek.isNull() || !QFileInfo::exists(filePath))
        co_return std::nullopt;
    try {
        auto read = readAndParse(dek, filePath);
        co_return co_await read;
    } catch (...) {
        co_return std::nullopt;
    }
}

// ---- draft and history payloads ----

QCoro::Task<SecretKey> VaultNoteFiles::draftKeyOf(QString id)
{
    if (_ctx->mk.isNull())
        throw lockedForWrite();
    VaultContext::checkNoteId(id);
    auto get = _index->getRecord(id);
    const RecordPtr record = co_await get;
    if (!record->hasWrap("mk"))
        throw stateError(QStringLiteral("Record missing MK wrap, cannot save Draft"),
                         QStringLiteral("记录缺少 MK 包裹，无法保存 Draft"), QStringLiteral("missing_mk_wrap"));
    co_return noteKeyByMk(*record);
}

QCoro::Task<QString> VaultNoteFiles::encryptDraftPayloadWithNoteDek(QString payload, QString id)
{
    auto key = draftKeyOf(std::move(id));
    const SecretKey dek = co_await key;
    auto encrypt = VaultCrypto::encryptTextAuto(dek, payload);
    co_return co_await encrypt;
}

QCoro::Task<QByteArray> VaultNoteFiles::encryptDraftBytesWithNoteDek(QByteArray utf8, QString id)
{
    auto key = draftKeyOf(std::move(id));
    const SecretKey dek = co_await key;
    if (utf8.size() <= VaultCrypto::kWorkerTextThreshold)
        co_return VaultCrypto::encryptBytesWithDek(dek, utf8).toUtf8();
    // Sealing and the envelope's text both happen off the UI thread.
    auto sealing = runOnWorker([dek, utf8] { return VaultCrypto::encryptBytesWithDek(dek, utf8).toUtf8(); });
    co_return co_await sealing;
}

QCoro::Task<QString> VaultNoteFiles::decryptDraftPayloadWithNoteDek(QString id, QString envelope,
                                                                  std::optional<QString> npPassword)
{
    VaultContext::checkNoteId(id);
    auto find = _index->findRecordReloading(id);
    const RecordPtr record = co_await find;
    auto choose = noteKeyForReading(record, npPassword, std::nullopt, true);
    const SecretKey dek = co_await choose;
    auto decrypt = VaultCrypto::decryptTextAuto(dek, envelope);
    co_return co_await decrypt;
}

} // namespace zn
