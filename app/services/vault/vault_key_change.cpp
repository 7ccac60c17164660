// Changing the master key: password change, recovery key, a key change adopted from
// another device, and the rotation journal that makes each change all or nothing.
#include "services/vault/vault_keys.h"

#include "services/vault/vault_context.h"
#include "services/vault/vault_index_store.h"

#include "services/vault/recovery_key_codec.h"
#include "services/vault/vault_keychain.h"
#include "l10n/s.h"
#include "services/vault/encrypted_repo_internal.h"
#include "services/vault/vault_file_ops.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

namespace zn {
namespace {

using ojson = nlohmann::ordered_json;
using namespace repo_detail;

std::optional<QByteArray> readFileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

std::optional<ojson> parseJsonObject(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    ojson json = ojson::parse(utf8.begin(), utf8.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    return json;
}

bool isDecorationBlobName(const QString& name, QString* stem)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    static const QString suffix = QStringLiteral(".png.enc.json");
    if (!name.endsWith(suffix))
        return false;
    const QString s = name.left(name.size() - suffix.size());
    if (!hex.match(s).hasMatch())
        return false;
    if (stem)
        *stem = s;
    return true;
}

QStringList decorationBlobNames(const QString& dir)
{
    QStringList out;
    const auto entries = QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& fi : entries)
        if (isDecorationBlobName(fi.fileName(), nullptr))
            out.append(fi.fileName());
    return out;
}

QStringList snapshotNames(const QString& dir)
{
    QStringList out;
    const auto entries = QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& fi : entries)
        if (fi.fileName().endsWith(QLatin1String(".enc")))
            out.append(fi.fileName());
    return out;
}

// The oldest index layout (plain JSON, or base64 of it): the first note key wrap proves
// a key. No such wrap, or anything unreadable, proves nothing.
bool keyOpensOldIndex(const SecretKey& key, const QString& text)
{
    QString inner = text;
    try {
        const QByteArray decoded = VaultCrypto::b64d(QByteArrayView(text.trimmed().toLatin1()));
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString candidate = decoder(decoded);
        if (!decoder.hasError() && !text.trimmed().isEmpty())
            inner = candidate;
    } catch (...) {
        qCDebug(lcVault) << "the key file copy is not base64:" << repo_detail::currentErrorText();
    }
    const std::optional<ojson> json = parseJsonObject(inner);
    if (!json)
        return false;
    auto items = json->find("items");
    if (items == json->end() || !items->is_array())
        return false;
    for (const ojson& item : *items) {
        IndexRecord record = IndexRecord::fromJson(item);
        if (!record.hasWrap("mk"))
            continue;
        const ojson& wrap = record.wraps["mk"];
        if (!wrap.is_object())
            return false;
        try {
            VaultCrypto::unwrapDek(key, Wrapped::fromJson(wrap));
            return true;
        } catch (...) {
            return false;
        }
    }
    return false;
}

// Whether the key is the one the vault's index is sealed under (or, for the oldest
// layout, opens its first note key). A missing index proves nothing.
bool keyOpensIndexFile(const SecretKey& key, const QString& indexFile)
{
    try {
        if (!QFileInfo::exists(indexFile))
            return false;
        const QString text = readTextOrThrow(indexFile);
        if (text.trimmed().isEmpty())
            return false;
        if (text.trimmed().startsWith(u'{')) {
            const std::optional<ojson> json = parseJsonObject(text.trimmed());
            if (!json)
                return false;
            if (json->contains("ct") && json->contains("nonce") && json->contains("mac")) {
                VaultCrypto::decryptBytesWithDek(key, text);
                return true;
            }
        }
        return keyOpensOldIndex(key, text);
    } catch (...) {
        return false;
    }
}

VaultError iterationsRefused(qint64 count)
{
    return stateError(QStringLiteral("The key file asks for %1 key-derivation rounds; only 100,000 to 10,000,000 are "
                                     "allowed.")
                          .arg(count),
                      QStringLiteral("密钥文件要求 %1 轮密钥派生，只允许 100,000 到 10,000,000 轮。").arg(count),
                      QStringLiteral("kdf_iterations_out_of_range"));
}

// A copy of the note key wrap under another master key.
// What both ways of setting a new password refuse before any key work.
void refuseNewPassword(const QString& newPassword, bool rotationRunning)
{
    if (newPassword.isEmpty())
        throw stateError(QStringLiteral("The new password must not be empty."), QStringLiteral("新密码不能为空。"),
                         QStringLiteral("empty_password"));
    if (rotationRunning)
        throw stateError(QStringLiteral("A key change is already running."), QStringLiteral("密钥更换正在进行中。"),
                         QStringLiteral("rotation_running"));
}

// Default derivation for a new key; an iteration count set in the options wins when in bounds.
MkKdfParams newKeyParams(qint64 iterations)
{
    MkKdfParams p = MkKdfParams::newDefault();
    if (iterations >= VaultCrypto::kMinIterations && iterations <= VaultCrypto::kMaxIterations)
        p.iter = iterations;
    return p;
}

ojson rewrap(const SecretKey& from, const SecretKey& to, const ojson& wrap)
{
    const SecretKey dek = VaultCrypto::unwrapDek(from, Wrapped::fromJson(wrap));
    return VaultCrypto::wrapDek(to, dek).toJson();
}

} // namespace

// What a key change replaces; the key file text is set only for a change adopted from
// another device, which is written as received.
struct VaultKeys::KeyChange {
    SecretKey oldMk;
    SecretKey newMk;
    MkKdfParams newKdf;
    std::optional<nlohmann::ordered_json> recovery;
    int wrapsVersion = 1;
    std::optional<QString> keyFileText;
};

QString VaultKeys::rotationJournalFile() const
{
    return _ctx->keyguardDir + QStringLiteral("/rotation.journal");
}

QString VaultKeys::rotationMkOldFile() const
{
    return _ctx->keyguardDir + QStringLiteral("/rotation.mk.old");
}

QString VaultKeys::rotationIndexOldFile() const
{
    return _ctx->keyguardDir + QStringLiteral("/rotation.index.old");
}

// Copies of the sealed data key, decoration blobs and index snapshots of the change.
QString VaultKeys::rotationCopiesDir() const
{
    return _ctx->keyguardDir + QStringLiteral("/rotation.old");
}

void VaultKeys::keyChangeStep(const char* step)
{
    if (_keyChangeStepHook)
        _keyChangeStepHook(QString::fromLatin1(step));
}

// ---- password change ----

QCoro::Task<void> VaultKeys::changeMasterPassword(QString oldPassword, QString newPassword)
{
    if (_ctx->mk.isNull() || _kdf.salt.isEmpty())
        throw stateError(QStringLiteral("Vault not unlocked"), QStringLiteral("笔记库未解锁"), QStringLiteral("locked"));
    refuseNewPassword(newPassword, _ctx->rotationInProgress);
    if (!_kdf.iterationsInBounds())
        throw iterationsRefused(_kdf.iter);
    auto deriveOld = VaultCrypto::deriveMk(oldPassword, _kdf);
    const SecretKey oldMk = co_await deriveOld;
    if (!(oldMk == _ctx->mk))
        throw stateError(QStringLiteral("The current password is incorrect."), QStringLiteral("当前密码不正确。"),
                         QStringLiteral("password_incorrect"));
    KeyChange change;
    change.oldMk = oldMk;
    change.newKdf = newKeyParams(_ctx->newKeyIterations);
    auto deriveNew = VaultCrypto::deriveMk(newPassword, change.newKdf);
    change.newMk = co_await deriveNew;
    // The recovery block wraps the old key and is useless after the change.
    change.recovery = std::nullopt;
    change.wrapsVersion = 1;
    auto rotate = rotateMasterKey(change);
    co_await rotate;
}

QCoro::Task<void> VaultKeys::changeMasterPasswordWithMk(SecretKey mk, QString newPassword)
{
    if (mk.size() != VaultCrypto::kKeyLength)
        throw VaultError(VaultError::Kind::argument, QStringLiteral("The master key must be 32 bytes"));
    refuseNewPassword(newPassword, _ctx->rotationInProgress);
    // The key must be this vault's: it opens the index before anything is written.
    if (!_ctx->mk.isNull() && !(mk == _ctx->mk))
        throw stateError(QStringLiteral("The key does not belong to this vault."), QStringLiteral("该密钥不属于此笔记库。"),
                         QStringLiteral("mk_incorrect"));
    if (_ctx->mk.isNull()) {
        if (QFileInfo::exists(_ctx->indexEnc)) {
            _ctx->mk = mk;
            auto load = _index->load(); // forgets the key again when it does not open the index
            co_await load;
        } else if (!isBrandNewVault()) {
            throw stateError(QStringLiteral("The vault's index file is missing, so the key cannot be checked."),
                             QStringLiteral("笔记库的索引文件缺失，无法验证密钥。"), QStringLiteral("index_missing"));
        } else {
            _ctx->mk = mk;
        }
    }
    KeyChange change;
    change.oldMk = mk;
    change.newKdf = newKeyParams(_ctx->newKeyIterations);
    auto deriveNew = VaultCrypto::deriveMk(newPassword, change.newKdf);
    change.newMk = co_await deriveNew;
    change.recovery = std::nullopt;
    change.wrapsVersion = 1;
    auto rotate = rotateMasterKey(change);
    co_await rotate;
}

QCoro::Task<bool> VaultKeys::acceptRemoteRotation(QString keyFileText, std::optional<QString> probe, SecretKey newMk,
                                                      MkKdfParams newKdf)
{
    if (_ctx->mk.isNull() || newMk.size() != VaultCrypto::kKeyLength || _ctx->rotationInProgress)
        co_return false;
    // The key file is written as received: it must name the parameters the key came from,
    // within the bounds, or the vault would not open again.
    if (!newKdf.iterationsInBounds())
        co_return false;
    const std::optional<ojson> keyFile = parseJsonObject(keyFileText);
    if (!keyFile)
        co_return false;
    try {
        const MkKdfParams inFile = MkKdfParams::fromJson(*keyFile);
        if (!(inFile == newKdf))
            co_return false;
    } catch (...) {
        co_return false;
    }
    // Members the opening of a vault would refuse to read.
    auto wrongType = [&](const char* name, bool (ojson::*is)() const noexcept) {
        auto it = keyFile->find(name);
        return it != keyFile->end() && !it->is_null() && !((*it).*is)();
    };
    if (wrongType("hint", &ojson::is_string) || wrongType("recovery", &ojson::is_object)
        || wrongType("wrapsVersion", &ojson::is_number_integer))
        co_return false;

    const QString probeText = probe ? probe->trimmed() : QString();
    if (!probeText.isEmpty()) {
        try {
            VaultCrypto::decryptTextWithDek(newMk, probeText);
        } catch (...) {
            co_return false;
        }
    } else {
        for (const RecordPtr& r : std::as_const(_ctx->records))
            if (r->hasWrap("mk"))
                co_return false; // the new key cannot be checked
    }

    KeyChange change;
    change.oldMk = _ctx->mk;
    change.newMk = newMk;
    change.newKdf = newKdf;
    if (auto it = keyFile->find("recovery"); it != keyFile->end() && it->is_object())
        change.recovery = *it;
    if (auto it = keyFile->find("wrapsVersion"); it != keyFile->end() && it->is_number_integer())
        change.wrapsVersion = it->get<int>();
    change.keyFileText = keyFileText;
    auto rotate = rotateMasterKey(change);
    co_await rotate;
    co_return true;
}

// The one road of every master-key change. Note key wraps are checked first (nothing
// changes when one does not open); from the journal on, every failure rolls back.
QCoro::Task<void> VaultKeys::rotateMasterKey(KeyChange change)
{
    for (const RecordPtr& r : std::as_const(_ctx->records))
        if (r->hasWrap("mk"))
            VaultCrypto::unwrapDek(change.oldMk, Wrapped::fromJson(r->wraps["mk"]));

    // What the roll-back in memory returns to.
    const SecretKey savedMk = _ctx->mk;
    const MkKdfParams savedKdf = _kdf;
    const std::optional<ojson> savedRecovery = _recoveryBlock;
    const int savedWrapsVersion = _mkWrapsVersion;
    QHash<IndexRecord*, ojson> savedWraps;

    backupMkToKeyguard();
    auto begin = beginRotationJournal();
    co_await begin;
    std::exception_ptr failure;
    try {
        keyChangeStep("journal");
        auto reseal = resealVaultDek(change.oldMk, change.newMk);
        co_await reseal;
        keyChangeStep("vault_dek");
        auto blobs = reEncryptDecorationBlobs(change.oldMk, change.newMk);
        co_await blobs;
        keyChangeStep("decoration_blobs");

        // In memory, in one go with no await in between: the records created since the
        // check are re-wrapped as well.
        QHash<IndexRecord*, ojson> fresh;
        for (const RecordPtr& r : std::as_const(_ctx->records)) {
            if (!r->hasWrap("mk"))
                continue;
            fresh.insert(r.get(), rewrap(change.oldMk, change.newMk, r->wraps["mk"]));
        }
        for (const RecordPtr& r : std::as_const(_ctx->records)) {
            auto it = fresh.find(r.get());
            if (it == fresh.end())
                continue;
            savedWraps.insert(r.get(), r->wraps["mk"]);
            r->wraps["mk"] = it.value();
        }
        _kdf = change.newKdf;
        _recoveryBlock = change.recovery;
        _mkWrapsVersion = change.wrapsVersion;
        _ctx->mk = change.newMk;
        keyChangeStep("memory");

        if (change.keyFileText) {
            auto write = _ctx->writeAtomic(_ctx->mkParamsJson, *change.keyFileText);
            co_await write;
        } else {
            auto write = writeMkJson();
            co_await write;
        }
        keyChangeStep("key_file");
        auto save = _index->save();
        co_await save;
        keyChangeStep("index");
        auto seal = sealKeyFileIfChanged();
        co_await seal;

        // Nothing may open with the old password any more.
        auto snapshots = resealSnapshots(change.oldMk, change.newMk);
        co_await snapshots;
        keyChangeStep("snapshots");
        removeKeyFileBackups([](const QString&) { return true; });
        keyChangeStep("backups");
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        for (const RecordPtr& r : std::as_const(_ctx->records)) {
            auto it = savedWraps.find(r.get());
            if (it != savedWraps.end()) {
                r->wraps["mk"] = it.value();
            } else if (r->hasWrap("mk")) {
                // Created during the change, under the new key.
                try {
                    r->wraps["mk"] = rewrap(change.newMk, change.oldMk, r->wraps["mk"]);
                } catch (...) {
                    qCWarning(lcVault) << "cannot rewrap a note key made during the key change:" << repo_detail::currentErrorText();
                }
            }
        }
        _ctx->mk = savedMk;
        _kdf = savedKdf;
        _recoveryBlock = savedRecovery;
        _mkWrapsVersion = savedWrapsVersion;
        // The files go back now; should that fail too, the journal stays for the next open.
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            qCWarning(lcVault).noquote() << (QStringLiteral("key change failed, rolling back: ") + errorText(e));
        } catch (...) {
            qCWarning(lcVault) << "key change failed, rolling back:" << repo_detail::currentErrorText();
        }
        auto rollBack = recoverInterruptedRotation();
        co_await rollBack;
        _ctx->rotationInProgress = false;
        std::rethrow_exception(failure);
    }
    endRotationJournal();
    keyChangeStep("done");
}

// ---- recovery key ----

QCoro::Task<QString> VaultKeys::setupRecoveryKey()
{
    if (_ctx->mk.isNull())
        throw stateError(QStringLiteral("MK not unlocked"), QStringLiteral("主密钥未解锁"), QStringLiteral("locked"));
    const SecretKey mk = _ctx->mk;
    QByteArray recovery = RecoveryKey::generate();
    MkKdfParams params;
    params.salt = VaultCrypto::b64e(VaultCrypto::randBytes(VaultCrypto::kSaltLength));
    params.iter = kRecoveryIterations;
    auto derive = VaultCrypto::deriveMk(VaultCrypto::b64e(recovery), params);
    const SecretKey wrapKey = co_await derive;

    const QByteArray nonce = VaultCrypto::randBytes(VaultCrypto::kNonceLength);
    QByteArray mkBytes = mk.copyBytes();
    const VaultCrypto::Sealed sealed = VaultCrypto::aesGcmEncrypt(wrapKey, nonce, mkBytes);
    VaultCrypto::wipe(mkBytes);
    ojson block = ojson::object();
    block["salt"] = params.salt.toStdString();
    block["iter"] = kRecoveryIterations;
    block["kdf"] = "pbkdf2-hmac-sha256";
    const QByteArray packed = nonce + sealed.ct + sealed.tag;
    block["wrapped_mk"] = VaultCrypto::b64e(packed).toStdString();

    const std::optional<ojson> previous = _recoveryBlock;
    const int previousVersion = _mkWrapsVersion;
    _recoveryBlock = block;
    _mkWrapsVersion = 2;
    backupMkToKeyguard();
    try {
        auto write = writeMkJson();
        co_await write;
    } catch (...) {
        _recoveryBlock = previous;
        _mkWrapsVersion = previousVersion;
        VaultCrypto::wipe(recovery);
        throw;
    }
    auto seal = sealKeyFileIfChanged();
    co_await seal;
    // Backups holding an earlier recovery block would keep the earlier key working.
    removeKeyFileBackups([](const QString& text) {
        const std::optional<ojson> json = parseJsonObject(text);
        return !json || json->contains("recovery");
    });
    const QString text = RecoveryKey::encode(recovery);
    VaultCrypto::wipe(recovery);
    co_return text;
}

QCoro::Task<std::optional<SecretKey>> VaultKeys::unwrapMkWithRecoveryKey(QString recoveryKey)
{
    if (!_recoveryBlock)
        co_return std::nullopt;
    std::optional<QByteArray> decoded = RecoveryKey::decode(recoveryKey);
    if (!decoded)
        co_return std::nullopt;
    const ojson block = *_recoveryBlock;
    auto salt = block.find("salt");
    auto iter = block.find("iter");
    auto wrappedMk = block.find("wrapped_mk");
    if (salt == block.end() || !salt->is_string() || iter == block.end() || !iter->is_number()
        || wrappedMk == block.end() || !wrappedMk->is_string())
        throw VaultError(VaultError::Kind::type, QStringLiteral("The recovery block of mk.json is malformed"));
    MkKdfParams params;
    params.salt = QString::fromStdString(salt->get<std::string>());
    params.iter = jsonWholeNumber(*iter).value_or(0);
    if (!params.iterationsInBounds())
        throw iterationsRefused(params.iter);
    QByteArray wrapped;
    try {
        wrapped = VaultCrypto::b64d(QString::fromStdString(wrappedMk->get<std::string>()));
    } catch (...) {
        co_return std::nullopt;
    }
    if (wrapped.size() < VaultCrypto::kNonceLength + VaultCrypto::kTagLength)
        co_return std::nullopt;
    auto derive = VaultCrypto::deriveMk(VaultCrypto::b64e(*decoded), params);
    const SecretKey wrapKey = co_await derive;
    VaultCrypto::wipe(*decoded);
    try {
        const QByteArray nonce = wrapped.left(VaultCrypto::kNonceLength);
        const QByteArray tag = wrapped.right(VaultCrypto::kTagLength);
        const QByteArray ct = wrapped.mid(VaultCrypto::kNonceLength,
                                          wrapped.size() - VaultCrypto::kNonceLength - VaultCrypto::kTagLength);
        QByteArray plain = VaultCrypto::aesGcmDecrypt(wrapKey, nonce, ct, tag);
        if (plain.size() != VaultCrypto::kKeyLength) {
            VaultCrypto::wipe(plain);
            co_return std::nullopt;
        }
        const SecretKey mk(plain);
        VaultCrypto::wipe(plain);
        co_return mk;
    } catch (...) {
        co_return std::nullopt;
    }
}

// ---- password checks ----

QCoro::Task<bool> VaultKeys::verifyVaultPassword(QString password)
{
    try {
        if (_kdf.salt.isEmpty() || !_kdf.iterationsInBounds() || _ctx->indexEnc.isEmpty())
            co_return false;
        if (!QFileInfo::exists(_ctx->indexEnc))
            co_return false;
        auto derive = VaultCrypto::deriveMk(password, _kdf);
        const SecretKey key = co_await derive;
        co_return keyOpensIndexFile(key, _ctx->indexEnc);
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<bool> VaultKeys::verifyPasswordForVault(QString vaultDir, QString password)
{
    try {
        const QDir dir(vaultDir);
        const QString keyFile = dir.filePath(QStringLiteral("mk.json"));
        const QString indexFile = dir.filePath(QStringLiteral("index.json.enc"));
        if (!QFileInfo::exists(keyFile) || !QFileInfo::exists(indexFile))
            co_return false;
        const std::optional<ojson> json = parseJsonObject(readTextOrThrow(keyFile));
        if (!json)
            co_return false;
        const MkKdfParams params = MkKdfParams::fromJson(*json);
        if (!params.iterationsInBounds())
            co_return false;
        auto derive = VaultCrypto::deriveMk(password, params);
        const SecretKey key = co_await derive;
        co_return keyOpensIndexFile(key, indexFile);
    } catch (...) {
        co_return false;
    }
}

// ---- hint and key file ----

QCoro::Task<void> VaultKeys::setVaultPasswordHint(std::optional<QString> hint)
{
    const QString trimmed = hint ? hint->trimmed() : QString();
    const std::optional<QString> previous = _passwordHint;
    _passwordHint = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    backupMkToKeyguard();
    try {
        auto write = writeMkJson();
        co_await write;
    } catch (...) {
        _passwordHint = previous;
        throw;
    }
    auto seal = sealKeyFileIfChanged();
    co_await seal;
}

// Through the atomic writer: a torn key file would lock the vault for good.
QCoro::Task<void> VaultKeys::writeMkJson()
{
    if (_kdf.salt.isEmpty())
        throw stateError(QStringLiteral("No key parameters to write"), QStringLiteral("没有可写入的密钥参数"));
    ojson json = _kdf.toJson();
    if (_passwordHint && !_passwordHint->isEmpty())
        json["hint"] = _passwordHint->toStdString();
    if (_recoveryBlock) {
        json["wrapsVersion"] = _mkWrapsVersion;
        json["recovery"] = *_recoveryBlock;
    }
    auto write = _ctx->writeAtomic(_ctx->mkParamsJson, QString::fromStdString(json.dump()));
    co_await write;
}

void VaultKeys::backupMkToKeyguard()
{
    try {
        if (!QFileInfo::exists(_ctx->mkParamsJson))
            return;
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        VaultFileOps::copyDurably(_ctx->mkParamsJson, _ctx->keyguardDir + QStringLiteral("/mk.json.bak.") + stamp);
    } catch (const std::exception& e) {
        qCWarning(lcVault).noquote() << (QStringLiteral("backupMkToKeyguard failed: ") + errorText(e));
    }
}

void VaultKeys::removeKeyFileBackups(const std::function<bool(const QString& text)>& shouldRemove)
{
    const auto entries = QDir(_ctx->keyguardDir).entryInfoList({QStringLiteral("mk.json.bak.*")},
                                                          QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& fi : entries) {
        const std::optional<QByteArray> bytes = readFileBytes(fi.absoluteFilePath());
        if (!bytes || shouldRemove(QString::fromUtf8(*bytes)))
            QFile::remove(fi.absoluteFilePath());
    }
    VaultFileOps::syncDir(_ctx->keyguardDir);
}

// ---- the journal ----

QCoro::Task<void> VaultKeys::beginRotationJournal()
{
    _ctx->rotationInProgress = true;
    try {
        QDir(rotationCopiesDir()).removeRecursively();
        QFile::remove(rotationJournalFile());
        if (QFileInfo::exists(_ctx->mkParamsJson))
            VaultFileOps::copyDurably(_ctx->mkParamsJson, rotationMkOldFile());
        if (QFileInfo::exists(_ctx->indexEnc))
            VaultFileOps::copyDurably(_ctx->indexEnc, rotationIndexOldFile());
        const QDir copies(rotationCopiesDir());
        if (!QDir().mkpath(copies.filePath(QStringLiteral("decoration_blobs")))
            || !QDir().mkpath(copies.filePath(QStringLiteral("index_snapshots"))))
            throw VaultError(VaultError::Kind::io, QStringLiteral("Cannot create the rotation folder"));
        if (QFileInfo::exists(_ctx->vaultDekSealedFile))
            VaultFileOps::linkOrCopy(_ctx->vaultDekSealedFile, copies.filePath(QStringLiteral("vault.dek.sealed")));
        const QString blobDir = _ctx->path(QStringLiteral("decoration_blobs"));
        for (const QString& name : decorationBlobNames(blobDir))
            VaultFileOps::linkOrCopy(blobDir + u'/' + name, copies.filePath(QStringLiteral("decoration_blobs/") + name));
        for (const QString& name : snapshotNames(_ctx->indexSnapshotsDir))
            VaultFileOps::linkOrCopy(_ctx->indexSnapshotsDir + u'/' + name,
                                     copies.filePath(QStringLiteral("index_snapshots/") + name));
        VaultFileOps::syncDir(copies.filePath(QStringLiteral("decoration_blobs")));
        VaultFileOps::syncDir(copies.filePath(QStringLiteral("index_snapshots")));
        VaultFileOps::syncDir(copies.path());
        // Written last: its presence means every copy above is complete.
        VaultFileOps::writeDurably(rotationJournalFile(), QByteArrayLiteral("{\"v\":1}"));
        VaultFileOps::syncDir(_ctx->keyguardDir);
    } catch (...) {
        _ctx->rotationInProgress = false;
        QFile::remove(rotationJournalFile());
        QFile::remove(rotationMkOldFile());
        QFile::remove(rotationIndexOldFile());
        QDir(rotationCopiesDir()).removeRecursively();
        throw;
    }
    co_return;
}

void VaultKeys::endRotationJournal()
{
    _ctx->rotationInProgress = false;
    // The journal goes first: without it the copies are leftovers, never restored.
    if (QFileInfo::exists(rotationJournalFile()))
        QFile::remove(rotationJournalFile());
    VaultFileOps::syncDir(_ctx->keyguardDir);
    if (QFileInfo::exists(rotationMkOldFile()))
        QFile::remove(rotationMkOldFile());
    if (QFileInfo::exists(rotationIndexOldFile()))
        QFile::remove(rotationIndexOldFile());
    QDir(rotationCopiesDir()).removeRecursively();
}

QCoro::Task<void> VaultKeys::recoverInterruptedRotation()
{
    if (!QFileInfo::exists(rotationJournalFile())) {
        QFile::remove(rotationMkOldFile());
        QFile::remove(rotationIndexOldFile());
        QDir(rotationCopiesDir()).removeRecursively();
        co_return;
    }
    try {
        qCInfo(lcVault).noquote() << (QStringLiteral("interrupted rotation detected — rolling back to old key"));
        if (QFileInfo::exists(rotationMkOldFile()))
            VaultFileOps::copyDurably(rotationMkOldFile(), _ctx->mkParamsJson);
        if (QFileInfo::exists(rotationIndexOldFile()))
            VaultFileOps::copyDurably(rotationIndexOldFile(), _ctx->indexEnc);

        const QDir copies(rotationCopiesDir());
        if (QFileInfo::exists(copies.filePath(QStringLiteral("vault.dek.sealed"))))
            VaultFileOps::copyDurably(copies.filePath(QStringLiteral("vault.dek.sealed")), _ctx->vaultDekSealedFile);
        const QString blobDir = _ctx->path(QStringLiteral("decoration_blobs"));
        for (const QString& name : decorationBlobNames(copies.filePath(QStringLiteral("decoration_blobs"))))
            VaultFileOps::copyDurably(copies.filePath(QStringLiteral("decoration_blobs/") + name), blobDir + u'/' + name);
        // Snapshots: exactly those of before the change, with their times.
        if (QFileInfo(copies.filePath(QStringLiteral("index_snapshots"))).isDir()) {
            const QStringList saved = snapshotNames(copies.filePath(QStringLiteral("index_snapshots")));
            for (const QString& name : snapshotNames(_ctx->indexSnapshotsDir))
                if (!saved.contains(name))
                    QFile::remove(_ctx->indexSnapshotsDir + u'/' + name);
            for (const QString& name : saved) {
                const QString from = copies.filePath(QStringLiteral("index_snapshots/") + name);
                const QString to = _ctx->indexSnapshotsDir + u'/' + name;
                const qint64 ms = QFileInfo(from).lastModified().toMSecsSinceEpoch();
                VaultFileOps::copyDurably(from, to);
                VaultFileOps::setModifiedMs(to, ms);
            }
        }

        try {
            auto forget = _ctx->keychain().deleteMkFingerprint(_vaultId);
            co_await forget;
        } catch (...) {
            qCWarning(lcVault) << "cannot remove the old key file fingerprint from the keychain:" << repo_detail::currentErrorText();
        }
        QFile::remove(_ctx->mkSealedFile);
        QFile::remove(_ctx->mkFingerprintFile);
        _lastMkHash.clear();
        auto seal = sealKeyFileIfChanged();
        co_await seal;
        if (QFileInfo::exists(_ctx->mkParamsJson)) {
            const std::optional<ojson> json = parseJsonObject(readTextOrThrow(_ctx->mkParamsJson));
            if (!json)
                throw VaultError(VaultError::Kind::format, QStringLiteral("mk.json is not a JSON object"));
            _kdf = MkKdfParams::fromJson(*json);
            _passwordHint.reset();
            if (auto it = json->find("hint"); it != json->end() && it->is_string())
                _passwordHint = QString::fromStdString(it->get<std::string>());
            _recoveryBlock.reset();
            if (auto it = json->find("recovery"); it != json->end() && it->is_object())
                _recoveryBlock = *it;
            _mkWrapsVersion = 1;
            if (auto it = json->find("wrapsVersion"); it != json->end() && it->is_number_integer())
                _mkWrapsVersion = it->get<int>();
        }
        endRotationJournal();
    } catch (const std::exception& e) {
        qCWarning(lcVault).noquote() << (QStringLiteral("recoverInterruptedRotation failed: ") + errorText(e));
    }
}

// ---- what hangs from the master key ----

QCoro::Task<void> VaultKeys::resealVaultDek(SecretKey oldMk, SecretKey newMk)
{
    SecretKey dek = _ctx->vaultDek;
    if (dek.isNull()) {
        if (!QFileInfo::exists(_ctx->vaultDekSealedFile))
            co_return;
        try {
            const std::optional<ojson> json = parseJsonObject(readTextOrThrow(_ctx->vaultDekSealedFile));
            if (!json)
                throw VaultError(VaultError::Kind::format, QStringLiteral("vault.dek.sealed is not a JSON object"));
            dek = VaultCrypto::unwrapDek(oldMk, Wrapped::fromJson(*json));
            _ctx->vaultDek = dek;
        } catch (const std::exception& e) {
            qCWarning(lcVault).noquote() << (QStringLiteral("resealVaultDek: sealed file unreadable under oldMk — leaving as-is (MK "
                               "fallback stays): ")
                + errorText(e));
            co_return;
        }
    }
    const Wrapped wrapped = VaultCrypto::wrapDek(newMk, dek);
    auto write = _ctx->writeAtomic(_ctx->vaultDekSealedFile, QString::fromStdString(wrapped.toJson().dump()));
    co_await write;
}

QCoro::Task<void> VaultKeys::reEncryptDecorationBlobs(SecretKey oldMk, SecretKey newMk)
{
    const QString dir = _ctx->path(QStringLiteral("decoration_blobs"));
    if (!QFileInfo(dir).isDir())
        co_return;
    const QString marker = _ctx->keyguardDir + QStringLiteral("/decoration_heal_pending");
    {
        QFile f(marker);
        if (f.open(QIODevice::WriteOnly))
            f.close();
    }
    if (!QDir(dir).isReadable())
        throw VaultError(VaultError::Kind::io, QStringLiteral("Cannot list decoration_blobs"));
    bool failed = false;
    for (const QString& name : decorationBlobNames(dir)) {
        QString stem;
        isDecorationBlobName(name, &stem);
        try {
            const QString path = dir + u'/' + name;
            QByteArray bytes = VaultCrypto::decryptBytesWithDek(oldMk, readTextOrThrow(path));
            const QByteArray nonce = QByteArray::fromHex(stem.left(24).toLatin1());
            const QString envelope = VaultCrypto::encryptBytesWithDekDeterministic(newMk, bytes, nonce);
            VaultCrypto::wipe(bytes);
            auto write = _ctx->writeAtomic(path, envelope);
            co_await write;
        } catch (const std::exception& e) {
            failed = true;
            qCWarning(lcVault).noquote() << (QStringLiteral("Skip decoration blob re-encrypt for ") + stem.left(8)
                + QStringLiteral("…: ") + errorText(e));
        }
    }
    if (!failed)
        QFile::remove(marker);
}

// Index snapshots sealed under the old key are sealed anew, with the note key wraps
// inside them moved to the new key, and keep their times (the newest is tried first).
// A snapshot that opens under neither key opens nothing of this vault and goes.
QCoro::Task<void> VaultKeys::resealSnapshots(SecretKey oldMk, SecretKey newMk)
{
    for (const QString& name : snapshotNames(_ctx->indexSnapshotsDir)) {
        const QString path = _ctx->indexSnapshotsDir + u'/' + name;
        const QString text = readTextOrThrow(path);
        if (!VaultCrypto::looksLikeEnvelope(text))
            continue; // an older plain index: under no key
        ojson index;
        try {
            index = VaultCrypto::decryptAndParse(oldMk, text);
        } catch (...) {
            bool opensUnderNew = false;
            try {
                VaultCrypto::decryptBytesWithDek(newMk, text);
                opensUnderNew = true;
            } catch (...) {
                qCDebug(lcVault) << "the index copy does not open under the new key either:" << repo_detail::currentErrorText();
            }
            if (!opensUnderNew)
                QFile::remove(path);
            continue;
        }
        if (auto items = index.find("items"); items != index.end() && items->is_array()) {
            for (ojson& item : *items) {
                auto wraps = item.find("wraps");
                if (wraps == item.end() || !wraps->is_object() || !wraps->contains("mk"))
                    continue;
                try {
                    (*wraps)["mk"] = rewrap(oldMk, newMk, (*wraps)["mk"]);
                } catch (...) {
                    // Not under the old key: kept as it was.
                    qCDebug(lcVault) << "recovery: a wrap not under the old key is kept:" << repo_detail::currentErrorText();
                }
            }
        }
        const std::string json = index.dump();
        const QString sealed = VaultCrypto::encryptBytesWithDek(newMk, QByteArrayView(json.data(), qsizetype(json.size())));
        const qint64 ms = QFileInfo(path).lastModified().toMSecsSinceEpoch();
        auto write = _ctx->writeAtomic(path, sealed);
        co_await write;
        VaultFileOps::setModifiedMs(path, ms);
    }
}

} // namespace zn
