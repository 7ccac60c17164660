#include "services/vault/vault_keys.h"

#include "core/diagnostic_log.h"
#include "l10n/s.h"
#include "services/vault/encrypted_repo_internal.h"
#include "services/vault/vault_context.h"
#include "services/vault/vault_index_store.h"
#include "services/vault/vault_key_file.h"
#include "services/vault/vault_keychain.h"
#include "utils/sha256.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace zn {
namespace {

using ojson = nlohmann::ordered_json;
using namespace repo_detail;

std::optional<QString> readTextFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(f.readAll());
}

ojson parseObjectOrThrow(const QString& text, const char* what)
{
    const QByteArray utf8 = text.toUtf8();
    ojson json = ojson::parse(utf8.begin(), utf8.end(), nullptr, false);
    if (json.is_discarded())
        throw VaultError(VaultError::Kind::format, QStringLiteral("%1 is not valid JSON").arg(QLatin1String(what)));
    if (!json.is_object())
        throw VaultError(VaultError::Kind::type, QStringLiteral("%1 is not a JSON object").arg(QLatin1String(what)));
    return json;
}

} // namespace

VaultKeys::~VaultKeys() = default;

// ---- opening ----

QCoro::Task<void> VaultKeys::prepareFolder(QString root)
{
    _ctx->root = QDir(root).absolutePath();
    _ctx->notesDir = _ctx->path(QStringLiteral("notes"));
    _ctx->trashDir = _ctx->path(QStringLiteral(".trash"));
    if (!QDir().mkpath(_ctx->notesDir) || !QDir().mkpath(_ctx->trashDir))
        throw VaultError(VaultError::Kind::io,
                         S::tr(QStringLiteral("Cannot create the vault folders."), QStringLiteral("无法创建笔记库文件夹。")));
    _ctx->indexEnc = _ctx->path(QStringLiteral("index.json.enc"));
    _ctx->mkParamsJson = _ctx->path(QStringLiteral("mk.json"));

    moveAttachmentsFolder();

    if (QFileInfo::exists(_ctx->mkParamsJson)) {
        readKeyFile(readTextOrThrow(_ctx->mkParamsJson));
    } else {
        _kdf = MkKdfParams::newDefault();
        auto write = _ctx->writeAtomic(_ctx->mkParamsJson, QString::fromStdString(_kdf.toJson().dump()));
        co_await write;
    }

    co_await initKeyguard();
}

QCoro::Task<void> VaultKeys::unlockAtOpen()
{
    auto rollBack = recoverInterruptedRotation();
    co_await rollBack;
    co_await verifyMkIntegrity();

    _ctx->mk = SecretKey();
    _ctx->records.clear();

    // Refused before the prompt: nothing is derived from a key file outside the bounds,
    // and a vault that lost its index cannot prove a password.
    checkIterationBounds();
    const bool hasIndex = QFileInfo::exists(_ctx->indexEnc);
    if (!hasIndex && !isBrandNewVault()) {
        if (!_index->listSnapshotsNewestFirst().isEmpty())
            throw stateError(QStringLiteral("The vault's index file is missing, so the password cannot be checked. "
                                            "Restore the index from one of its snapshots, then unlock again."),
                             QStringLiteral("笔记库的索引文件缺失，无法验证密码。请先从索引快照恢复索引，然后再解锁。"),
                             QStringLiteral("index_missing"));
        throw stateError(QStringLiteral("The vault's index file is missing and there is no snapshot to restore it "
                                        "from; the vault was not opened."),
                         QStringLiteral("笔记库的索引文件缺失，且没有可用于恢复的快照；笔记库未打开。"),
                         QStringLiteral("index_missing"));
    }

    const QString prompt = hasIndex
                               ? S::tr(QStringLiteral("Enter vault password to unlock"), QStringLiteral("请输入库密码（解锁笔记库）"))
                               : S::tr(QStringLiteral("Set vault password for new vault"), QStringLiteral("为新笔记库设置库密码"));
    auto unlock = tryUnlockOnce(prompt);
    if (!co_await unlock)
        throw stateError(QStringLiteral("Password incorrect or cancelled"), QStringLiteral("口令错误或已取消"),
                         QStringLiteral("password_incorrect"));
    co_await initOrUnwrapVaultDek();
}

void VaultKeys::moveAttachmentsFolder()
{
    const QString current = _ctx->path(QStringLiteral("notes/attachments"));
    const QString older = _ctx->path(QStringLiteral("attachments"));
    _ctx->attRoot = current;
    if (!QFileInfo(older).isDir() || QFileInfo::exists(current)) {
        QDir().mkpath(current);
    } else if (!QDir().rename(older, current)) {
        QDir().mkpath(current);
    }
    if (QFileInfo(older).isDir() && QFileInfo(current).isDir()) {
        const auto entries = QDir(older).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
        for (const QFileInfo& sub : entries) {
            const QString target = QDir(current).filePath(sub.fileName());
            if (!QFileInfo::exists(target))
                QDir().rename(sub.absoluteFilePath(), target);
        }
    }
}

void VaultKeys::readKeyFile(const QString& text)
{
    VaultKeyFile file = VaultKeyFile::parse(text);
    _kdf = file.kdf;
    _passwordHint = std::move(file.hint);
    _recoveryBlock = std::move(file.recovery);
    _mkWrapsVersion = file.wrapsVersion;
}

QCoro::Task<void> VaultKeys::initKeyguard()
{
    _ctx->keyguardDir = _ctx->path(QStringLiteral(".keyguard"));
    const QDir kg(_ctx->keyguardDir);
    _ctx->mkSealedFile = kg.filePath(QStringLiteral("mk.sealed"));
    _ctx->mkFingerprintFile = kg.filePath(QStringLiteral("mk.fingerprint"));
    _ctx->vaultIdFile = kg.filePath(QStringLiteral("vault_id"));
    _ctx->vaultDekSealedFile = kg.filePath(QStringLiteral("vault.dek.sealed"));
    _ctx->indexSnapshotsDir = kg.filePath(QStringLiteral("index_snapshots"));
    if (!QDir().mkpath(_ctx->indexSnapshotsDir))
        throw VaultError(VaultError::Kind::io,
                         S::tr(QStringLiteral("Cannot create the vault folders."), QStringLiteral("无法创建笔记库文件夹。")));
    if (QFileInfo::exists(_ctx->vaultIdFile)) {
        _vaultId = readTextOrThrow(_ctx->vaultIdFile).trimmed();
    } else {
        _vaultId = computeMkHash();
        auto write = _ctx->writeAtomic(_ctx->vaultIdFile, _vaultId);
        co_await write;
    }
}

QString VaultKeys::computeMkHash() const
{
    return sha256HexOfText(readTextOrThrow(_ctx->mkParamsJson));
}

QCoro::Task<void> VaultKeys::verifyMkIntegrity()
{
    if (!QFileInfo::exists(_ctx->mkParamsJson))
        co_return;
    const QString current = computeMkHash();

    auto read = _ctx->keychain().readMkFingerprint(_vaultId);
    const std::optional<QString> stored = co_await read;
    if (stored && !stored->isEmpty()) {
        _lastMkHash = current;
        if (*stored == current)
            co_return;
        qCWarning(lcVault).noquote() << (QStringLiteral("mk.json fingerprint MISMATCH (keychain)! expected=%1 actual=%2").arg(*stored, current));
        if (!prepareSealedCandidate())
            qCWarning(lcVault).noquote() << (QStringLiteral("WARNING: mk.json may be compromised, no sealed backup"));
        co_return;
    }

    if (QFileInfo::exists(_ctx->mkSealedFile)) {
        try {
            const QString sealed = sha256HexOfText(readTextOrThrow(_ctx->mkSealedFile));
            _lastMkHash = current;
            if (sealed != current) {
                qCWarning(lcVault).noquote() << (QStringLiteral("mk.json differs from sealed (no keychain data) sealed=%1 current=%2")
                        .arg(sealed, current));
                prepareSealedCandidate();
                co_return;
            }
            try {
                auto save = _ctx->keychain().saveMkFingerprint(_vaultId, current);
                co_await save;
            } catch (...) {
                qCWarning(lcVault) << "cannot save the key file fingerprint to the keychain:" << repo_detail::currentErrorText();
            }
            co_return;
        } catch (const std::exception& e) {
            qCWarning(lcVault).noquote() << (QStringLiteral("Error reading sealed: ") + errorText(e));
        }
    }

    // Trust on first use.
    _lastMkHash = current;
    if (const auto fp = readTextFile(_ctx->mkFingerprintFile); fp && !fp->trimmed().isEmpty() && fp->trimmed() != current)
        qCWarning(lcVault).noquote() << (QStringLiteral("mk.json differs from file fingerprint (TOFU with warning) fp=%1 current=%2")
                .arg(fp->trimmed(), current));
}

// The sealed copy becomes a candidate only; mk.json keeps its content until a key derived
// from the candidate has opened the index (a seal could be stale or planted).
bool VaultKeys::prepareSealedCandidate()
{
    if (!QFileInfo::exists(_ctx->mkSealedFile)) {
        qCWarning(lcVault).noquote() << (QStringLiteral("No mk.sealed available for recovery"));
        return false;
    }
    try {
        const QString text = readTextOrThrow(_ctx->mkSealedFile);
        if (sha256HexOfText(text) == computeMkHash())
            return true; // the seal agrees with mk.json: nothing to restore
        const MkKdfParams params = MkKdfParams::fromJson(parseObjectOrThrow(text, "mk.sealed"));
        _sealedCandidate = std::make_pair(text, params);
        return true;
    } catch (const std::exception& e) {
        qCWarning(lcVault).noquote() << (QStringLiteral("Failed to restore from mk.sealed: ") + errorText(e));
        return false;
    }
}

QCoro::Task<bool> VaultKeys::restoreMkFromSealed()
{
    if (!_sealedCandidate)
        co_return false;
    const QString text = _sealedCandidate->first;
    _sealedCandidate.reset();
    try {
        auto write = _ctx->writeAtomic(_ctx->mkParamsJson, text);
        co_await write;
        readKeyFile(readTextOrThrow(_ctx->mkParamsJson));
        _lastMkHash = computeMkHash();
        qCInfo(lcVault).noquote() << (QStringLiteral("Restored mk.json from mk.sealed"));
        co_return true;
    } catch (const std::exception& e) {
        qCWarning(lcVault).noquote() << (QStringLiteral("Failed to restore from mk.sealed: ") + errorText(e));
        co_return false;
    }
}

QCoro::Task<void> VaultKeys::sealKeyFileIfChanged()
{
    const std::shared_ptr<bool> alive = _ctx->alive;
    try {
        if (!QFileInfo::exists(_ctx->mkParamsJson))
            co_return;
        const QString current = computeMkHash();
        if (!_lastMkHash.isEmpty() && _lastMkHash == current)
            co_return;
        auto writeSeal = _ctx->writeAtomic(_ctx->mkSealedFile, readTextOrThrow(_ctx->mkParamsJson));
        co_await writeSeal;
        if (!*alive)
            co_return;
        auto writeFingerprint = _ctx->writeAtomic(_ctx->mkFingerprintFile, current);
        co_await writeFingerprint;
        if (!*alive)
            co_return;
        try {
            auto save = _ctx->keychain().saveMkFingerprint(_vaultId, current);
            co_await save;
        } catch (const std::exception& e) {
            qCWarning(lcVault) << "cannot save the key file fingerprint to the keychain:" << e.what();
        }
        if (*alive)
            _lastMkHash = current;
    } catch (const std::exception& e) {
        qCWarning(lcVault) << "sealing the key file failed:" << errorText(e);
    }
}

void VaultKeys::checkIterationBounds() const
{
    if (_kdf.iterationsInBounds() || (_sealedCandidate && _sealedCandidate->second.iterationsInBounds()))
        return;
    const QString count = QString::number(_kdf.iter);
    throw VaultError(VaultError::Kind::state,
                     S::tr(QStringLiteral("This vault's key file asks for %1 key-derivation rounds; only 100,000 to "
                                          "10,000,000 are allowed. The vault was not opened."),
                           QStringLiteral("此笔记库的密钥文件要求 %1 轮密钥派生，只允许 100,000 到 10,000,000 轮。笔记库未打开。"))
                         .arg(count),
                     QStringLiteral("kdf_iterations_out_of_range"));
}

// A vault that never held anything: no index, no note, nothing in the trash, no
// snapshot and no sealed data key. Only such a vault takes a password without proof.
bool VaultKeys::isBrandNewVault() const
{
    if (QFileInfo::exists(_ctx->indexEnc) || QFileInfo::exists(_ctx->vaultDekSealedFile))
        return false;
    const auto noteFiles = QDir(_ctx->notesDir).entryList({QStringLiteral("*.json.enc"), QStringLiteral("*.md.enc"),
                                                      QStringLiteral("*.md")},
                                                     QDir::Files | QDir::Hidden);
    if (!noteFiles.isEmpty())
        return false;
    if (!QDir(_ctx->trashDir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
        return false;
    return _index->listSnapshotsNewestFirst().isEmpty();
}

QCoro::Task<void> VaultKeys::ensureUnlocked(QString prompt)
{
    if (_ctx->locked)
        throw lockedError();
    if (!_ctx->mk.isNull())
        co_return;
    auto unlock = tryUnlockOnce(prompt);
    if (!co_await unlock)
        throw stateError(QStringLiteral("Vault password not provided or incorrect"), QStringLiteral("未提供库密码或口令错误"),
                         QStringLiteral("password_incorrect"));
}

QCoro::Task<bool> VaultKeys::tryUnlockOnce(QString prompt)
{
    if (_ctx->locked)
        throw lockedError();
    auto ask = _ctx->askPassword(prompt);
    const std::optional<QString> askedPassword = co_await ask;
    if (!askedPassword || askedPassword->isEmpty())
        co_return false;
    auto attempt = tryPassword(*askedPassword);
    co_return co_await attempt;
}

void VaultKeys::lock()
{
    // Dropping the last holder of a key cleanses its bytes; copies a running task still
    // holds are cleansed when that task ends.
    _ctx->locked = true;
    _ctx->mk = SecretKey();
    _ctx->vaultDek = SecretKey();
    _ctx->records.clear();
    _ctx->pendingInsertIds.clear();
}

QCoro::Task<bool> VaultKeys::unlockLocked(QString password)
{
    if (!_ctx->locked)
        co_return !_ctx->mk.isNull();
    // Only the index proves a password here: a locked vault never takes a new one.
    if (password.isEmpty() || !QFileInfo::exists(_ctx->indexEnc))
        co_return false;
    const std::shared_ptr<bool> alive = _ctx->alive;
    auto attempt = tryPassword(password);
    const bool ok = co_await attempt;
    if (!*alive)
        co_return false;
    if (!ok) {
        _ctx->mk = SecretKey();
        _ctx->records.clear();
        co_return false;
    }
    co_await initOrUnwrapVaultDek();
    if (*alive)
        _ctx->locked = false;
    co_return *alive;
}

QCoro::Task<bool> VaultKeys::tryPassword(QString passwordText)
{
    const std::optional<QString> password = passwordText;
    checkIterationBounds();

    if (!QFileInfo::exists(_ctx->indexEnc)) {
        if (!isBrandNewVault())
            throw stateError(QStringLiteral("The vault's index file is missing, so the password cannot be checked."),
                             QStringLiteral("笔记库的索引文件缺失，无法验证密码。"), QStringLiteral("index_missing"));
        // A brand-new vault: the password becomes the vault password.
        if (!_kdf.iterationsInBounds())
            co_return false;
        auto derive = VaultCrypto::deriveMk(*password, _kdf);
        const SecretKey key = co_await derive;
        _ctx->mk = key;
        _ctx->records.clear();
        co_await _index->save();
        co_return true;
    }

    // The sealed key file is tried first; the one whose key opens the index wins.
    if (_sealedCandidate && _sealedCandidate->second.iterationsInBounds()) {
        auto derive = VaultCrypto::deriveMk(*password, _sealedCandidate->second);
        const SecretKey key = co_await derive;
        auto prove = proveKeyAndLoad(key);
        if (co_await prove) {
            co_await restoreMkFromSealed();
            co_return true;
        }
    }
    if (_kdf.iterationsInBounds()) {
        auto derive = VaultCrypto::deriveMk(*password, _kdf);
        const SecretKey key = co_await derive;
        auto prove = proveKeyAndLoad(key);
        if (co_await prove) {
            _sealedCandidate.reset();
            co_return true;
        }
    }
    co_return false;
}

QCoro::Task<bool> VaultKeys::proveKeyAndLoad(SecretKey key)
{
    const QString text = readTextOrThrow(_ctx->indexEnc);
    bool damaged = false;
    if (VaultCrypto::looksLikeEnvelope(text)) {
        _ctx->mk = key;
        try {
            co_await _index->load();
            co_return true;
        } catch (const VaultError& e) {
            // A key that opened the index, but the content is broken: the password is right.
            damaged = e.code() != QLatin1String("mk_incorrect");
        } catch (...) {
            qCDebug(lcVault) << "the index did not load under the key:" << repo_detail::currentErrorText();
        }
    } else {
        // An older plain index: the password is proved on a note key wrap (or on the
        // sealed vault data key), then the index is written again, encrypted.
        try {
            auto parse = _index->parseText(text, SecretKey());
            _ctx->records = co_await parse;
            if (verifyMkAgainstOldIndex(key)) {
                _ctx->mk = key;
                co_await _index->save();
                co_return true;
            }
        } catch (...) {
            qCDebug(lcVault) << "the key did not prove on the older plain index:" << repo_detail::currentErrorText();
        }
    }
    _ctx->mk = SecretKey();
    _ctx->records.clear();
    // A key that opens a snapshot is the vault's key too: then the index itself is
    // damaged, and the user must hear that rather than "wrong password".
    if (!damaged)
    {
        auto probe = _index->keyOpensASnapshot(key);
        damaged = co_await probe;
    }
    if (damaged)
        throw stateError(QStringLiteral("The vault's index file is damaged. Restore it from one of its snapshots, "
                                        "then unlock again."),
                         QStringLiteral("笔记库的索引文件已损坏。请先从索引快照恢复索引，然后再解锁。"),
                         QStringLiteral("index_damaged"));
    co_return false;
}

bool VaultKeys::verifyMkAgainstOldIndex(const SecretKey& key)
{
    for (const RecordPtr& r : _ctx->records) {
        if (!r->hasWrap("mk"))
            continue;
        if (r->id.isEmpty())
            break;
        const ojson& wrap = r->wraps["mk"];
        if (wrap.is_null())
            return false;
        try {
            VaultCrypto::unwrapDek(key, Wrapped::fromJson(wrap));
            return true;
        } catch (...) {
            return false;
        }
    }
    // No note key to prove on: a sealed vault data key, when there is one, must open.
    if (QFileInfo::exists(_ctx->vaultDekSealedFile)) {
        try {
            VaultCrypto::unwrapDek(key, Wrapped::fromJson(parseObjectOrThrow(readTextOrThrow(_ctx->vaultDekSealedFile),
                                                                              "vault.dek.sealed")));
            return true;
        } catch (...) {
            return false;
        }
    }
    return true;
}

bool VaultKeys::vaultHoldsBlobs() const
{
    QDirIterator it(_ctx->root, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (it.next().endsWith(QLatin1String(".enc.json")))
            return true;
    }
    return false;
}

QCoro::Task<void> VaultKeys::initOrUnwrapVaultDek()
{
    if (_ctx->mk.isNull())
        co_return;
    try {
        if (QFileInfo::exists(_ctx->vaultDekSealedFile)) {
            QFile f(_ctx->vaultDekSealedFile);
            if (!f.open(QIODevice::ReadOnly)) {
                qCWarning(lcVault).noquote() << (QStringLiteral("initOrUnwrapVaultDek read failed: %1 — falling back to MK (sealed "
                                   "file left as-is)")
                        .arg(f.errorString()));
                co_return;
            }
            const QString text = QString::fromUtf8(f.readAll());
            f.close();
            try {
                _ctx->vaultDek = VaultCrypto::unwrapDek(_ctx->mk, Wrapped::fromJson(parseObjectOrThrow(text, "vault.dek.sealed")));
                co_return;
            } catch (const std::exception& e) {
                // Never written over: blobs sealed under it would be lost for good.
                qCWarning(lcVault).noquote() << (QStringLiteral("initOrUnwrapVaultDek: sealed file cannot be opened (%1)")
                        .arg(errorText(e)));
            }
            if (vaultHoldsBlobs()) {
                _vaultDekProblem = S::tr(
                    QStringLiteral("The vault's data key could not be opened. It was left unchanged; some stored images "
                                   "and caches may not load."),
                    QStringLiteral("无法打开笔记库的数据密钥。文件未作改动；部分已保存的图片和缓存可能无法加载。"));
                DiagnosticLog::instance().record(QStringLiteral("vault data key unreadable; kept, master key stands in"));
                co_return;
            }
            const QString aside = _ctx->vaultDekSealedFile + QStringLiteral(".unreadable-")
                                  + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
            if (!QFile::rename(_ctx->vaultDekSealedFile, aside)) {
                _vaultDekProblem = S::tr(QStringLiteral("The vault's data key could not be opened and was left unchanged."),
                                         QStringLiteral("无法打开笔记库的数据密钥，文件未作改动。"));
                co_return;
            }
            _vaultDekProblem = S::tr(QStringLiteral("The vault's data key could not be opened; it was kept as %1 and a new "
                                                    "data key was made."),
                                     QStringLiteral("无法打开笔记库的数据密钥；已将其保留为 %1，并生成了新的数据密钥。"))
                                   .arg(QFileInfo(aside).fileName());
            DiagnosticLog::instance().record(QStringLiteral("vault data key unreadable; set aside, new key made"));
        }
        QByteArray raw = VaultCrypto::randBytes(VaultCrypto::kKeyLength);
        const SecretKey dek(raw);
        VaultCrypto::wipe(raw);
        const Wrapped wrapped = VaultCrypto::wrapDek(_ctx->mk, dek);
        auto write = _ctx->writeAtomic(_ctx->vaultDekSealedFile, QString::fromStdString(wrapped.toJson().dump()));
        co_await write;
        _ctx->vaultDek = dek;
        qCInfo(lcVault).noquote() << (QStringLiteral("Generated new vault DEK"));
    } catch (const std::exception& e) {
        qCWarning(lcVault).noquote() << (QStringLiteral("initOrUnwrapVaultDek failed: %1 — falling back to MK").arg(errorText(e)));
        _ctx->vaultDek = SecretKey();
    }
}

// ---- master-key operations ----

QCoro::Task<QString> VaultKeys::encryptWithMk(QString text)
{
    if (_ctx->mk.isNull())
        throw stateError(QStringLiteral("Vault not unlocked"), QStringLiteral("笔记库未解锁"), QStringLiteral("locked"));
    auto task = VaultCrypto::encryptTextAuto(_ctx->mk, text);
    co_return co_await task;
}

QCoro::Task<std::optional<QString>> VaultKeys::decryptWithMk(QString envelope)
{
    if (_ctx->mk.isNull())
        co_return std::nullopt;
    try {
        auto task = VaultCrypto::decryptTextAuto(_ctx->mk, envelope);
        co_return co_await task;
    } catch (...) {
        co_return std::nullopt;
    }
}

// ---- snapshots ----

QCoro::Task<bool> VaultKeys::recoverIndexFromSnapshot()
{
    try {
        const QList<QFileInfo> snapshots = _index->listSnapshotsNewestFirst();
        if (snapshots.isEmpty())
            co_return false;

        // While locked, the key comes from the password and is kept only once a snapshot
        // opens under it: that snapshot is the proof.
        SecretKey key = _ctx->mk;
        if (key.isNull()) {
            const QString prompt =
                S::tr(QStringLiteral("Enter vault password to restore the index"), QStringLiteral("请输入库密码以恢复索引"));
            auto ask = _ctx->askPassword(prompt);
            const std::optional<QString> password = co_await ask;
            if (!password || password->isEmpty())
                co_return false;
            checkIterationBounds();
            if (!_kdf.iterationsInBounds())
                co_return false;
            auto derive = VaultCrypto::deriveMk(*password, _kdf);
            key = co_await derive;
        }

        for (const QFileInfo& snapshot : snapshots) {
            QString text;
            QList<RecordPtr> records;
            try {
                QFile f(snapshot.absoluteFilePath());
                if (!f.open(QIODevice::ReadOnly))
                    continue;
                text = QString::fromUtf8(f.readAll());
                auto parse = _index->parseText(text, key);
                records = co_await parse;
            } catch (...) {
                continue; // damaged, or under an earlier master key: try the next one
            }
            // Proved to load: only now is the current index replaced.
            auto write = _ctx->writeAtomic(_ctx->indexEnc, text);
            co_await write;
            _ctx->mk = key;
            _index->applyLoadedRecords(std::move(records));
            qCInfo(lcVault).noquote() << (QStringLiteral("Recovered index from snapshot: ") + snapshot.fileName());
            co_return true;
        }
        co_return false;
    } catch (const std::exception& e) {
        qCWarning(lcVault).noquote() << (QStringLiteral("recoverIndexFromSnapshot failed: ") + QString::fromUtf8(e.what()));
        co_return false;
    }
}

} // namespace zn
