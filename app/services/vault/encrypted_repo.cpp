#include "services/vault/encrypted_repo.h"

#include "core/diagnostic_log.h"
#include "services/vault/vault_keychain.h"
#include "l10n/s.h"
#include "services/vault/encrypted_repo_internal.h"
#include "utils/sha256.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace zn {
namespace {

using ojson = nlohmann::ordered_json;
using namespace repo_detail;

EncryptedRepo* g_global = nullptr;

std::optional<QString> readText(const QString& path)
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

EncryptedRepo::EncryptedRepo(PasswordPrompt askPassword, AtomicWriter writeAtomic)
    : EncryptedRepo(std::move(askPassword), std::move(writeAtomic), Options{})
{
}

EncryptedRepo::EncryptedRepo(PasswordPrompt askPassword, AtomicWriter writeAtomic, Options options)
    : _askPassword(std::move(askPassword)), _writeAtomic(std::move(writeAtomic)), _options(std::move(options))
{
    if (_options.registerAsGlobalNow)
        g_global = this;
}

EncryptedRepo::~EncryptedRepo()
{
    *_alive = false;
    if (g_global == this)
        g_global = nullptr;
}

EncryptedRepo& EncryptedRepo::to()
{
    if (!g_global)
        throw VaultError(VaultError::Kind::state,
                         QStringLiteral("EncryptedRepo not initialized. Call EncryptedRepo.init() before accessing "
                                        "EncryptedRepo.to."));
    return *g_global;
}

bool EncryptedRepo::hasGlobal()
{
    return g_global != nullptr;
}

void EncryptedRepo::setGlobal(EncryptedRepo* repo)
{
    g_global = repo;
}

QString EncryptedRepo::_path(const QString& relative) const
{
    return QDir(_root).filePath(relative);
}

qint64 EncryptedRepo::_now() const
{
    return _options.nowMs ? _options.nowMs() : QDateTime::currentMSecsSinceEpoch();
}

VaultKeychain& EncryptedRepo::_keychain() const
{
    return _options.keychain ? *_options.keychain : VaultKeychain::instance();
}

QString EncryptedRepo::sha256OfContent(const QString& text)
{
    return sha256HexOfText(text);
}

// ---- opening ----

QCoro::Task<void> EncryptedRepo::init(QString root)
{
    _root = QDir(root).absolutePath();
    _notesDir = _path(QStringLiteral("notes"));
    _trashDir = _path(QStringLiteral(".trash"));
    if (!QDir().mkpath(_notesDir) || !QDir().mkpath(_trashDir))
        throw VaultError(VaultError::Kind::io,
                         S::tr(QStringLiteral("Cannot create the vault folders."), QStringLiteral("无法创建笔记库文件夹。")));
    _indexEnc = _path(QStringLiteral("index.json.enc"));
    _mkParamsJson = _path(QStringLiteral("mk.json"));

    _moveAttachmentsFolder();

    if (QFileInfo::exists(_mkParamsJson)) {
        _readKeyFile(readTextOrThrow(_mkParamsJson));
    } else {
        _kdf = MkKdfParams::newDefault();
        auto write = _writeAtomic(_mkParamsJson, QString::fromStdString(_kdf.toJson().dump()));
        co_await write;
    }

    co_await _initKeyguard();
    auto moveBackups = _migrateOldBackups();
    co_await moveBackups;
    auto rollBack = _recoverInterruptedRotation();
    co_await rollBack;
    co_await _verifyMkIntegrity();

    _mk = SecretKey();
    _records.clear();

    // Refused before the prompt: nothing is derived from a key file outside the bounds,
    // and a vault that lost its index cannot prove a password.
    _checkIterationBounds();
    const bool hasIndex = QFileInfo::exists(_indexEnc);
    if (!hasIndex && !_isBrandNewVault()) {
        if (!_listSnapshotsNewestFirst().isEmpty())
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
    auto unlock = _tryUnlockOnce(prompt);
    if (!co_await unlock)
        throw stateError(QStringLiteral("Password incorrect or cancelled"), QStringLiteral("口令错误或已取消"),
                         QStringLiteral("password_incorrect"));
    co_await _initOrUnwrapVaultDek();
    auto migrate = _runOpenMigrations();
    co_await migrate;
    _reconcileTrashLocations();
}

void EncryptedRepo::_moveAttachmentsFolder()
{
    const QString current = _path(QStringLiteral("notes/attachments"));
    const QString older = _path(QStringLiteral("attachments"));
    _attRoot = current;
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

void EncryptedRepo::_readKeyFile(const QString& text)
{
    const ojson json = parseObjectOrThrow(text, "mk.json");
    MkKdfParams kdf = MkKdfParams::fromJson(json);
    std::optional<QString> hint;
    if (auto it = json.find("hint"); it != json.end() && !it->is_null()) {
        if (!it->is_string())
            throw VaultError(VaultError::Kind::type, QStringLiteral("mk.json member \"hint\" is not a string"));
        hint = QString::fromStdString(it->get<std::string>());
    }
    std::optional<ojson> recovery;
    if (auto it = json.find("recovery"); it != json.end() && !it->is_null()) {
        if (!it->is_object())
            throw VaultError(VaultError::Kind::type, QStringLiteral("mk.json member \"recovery\" is not an object"));
        recovery = *it;
    }
    int wrapsVersion = 1;
    if (auto it = json.find("wrapsVersion"); it != json.end() && !it->is_null()) {
        if (!it->is_number_integer())
            throw VaultError(VaultError::Kind::type, QStringLiteral("mk.json member \"wrapsVersion\" is not an integer"));
        wrapsVersion = it->get<int>();
    }
    _kdf = kdf;
    _passwordHint = hint;
    _recoveryBlock = recovery;
    _mkWrapsVersion = wrapsVersion;
}

QCoro::Task<void> EncryptedRepo::_initKeyguard()
{
    _keyguardDir = _path(QStringLiteral(".keyguard"));
    const QDir kg(_keyguardDir);
    _mkSealedFile = kg.filePath(QStringLiteral("mk.sealed"));
    _mkFingerprintFile = kg.filePath(QStringLiteral("mk.fingerprint"));
    _vaultIdFile = kg.filePath(QStringLiteral("vault_id"));
    _vaultDekSealedFile = kg.filePath(QStringLiteral("vault.dek.sealed"));
    _indexSnapshotsDir = kg.filePath(QStringLiteral("index_snapshots"));
    if (!QDir().mkpath(_indexSnapshotsDir))
        throw VaultError(VaultError::Kind::io,
                         S::tr(QStringLiteral("Cannot create the vault folders."), QStringLiteral("无法创建笔记库文件夹。")));
    if (QFileInfo::exists(_vaultIdFile)) {
        _vaultId = readTextOrThrow(_vaultIdFile).trimmed();
    } else {
        _vaultId = _computeMkHash();
        auto write = _writeAtomic(_vaultIdFile, _vaultId);
        co_await write;
    }
}

QString EncryptedRepo::_computeMkHash() const
{
    return sha256OfContent(readTextOrThrow(_mkParamsJson));
}

QCoro::Task<void> EncryptedRepo::_verifyMkIntegrity()
{
    if (!QFileInfo::exists(_mkParamsJson))
        co_return;
    const QString current = _computeMkHash();

    auto read = _keychain().readMkFingerprint(_vaultId);
    const std::optional<QString> stored = co_await read;
    if (stored && !stored->isEmpty()) {
        _lastMkHash = current;
        if (*stored == current)
            co_return;
        qCWarning(lcVault).noquote() << (QStringLiteral("mk.json fingerprint MISMATCH (keychain)! expected=%1 actual=%2").arg(*stored, current));
        if (!_prepareSealedCandidate())
            qCWarning(lcVault).noquote() << (QStringLiteral("WARNING: mk.json may be compromised, no sealed backup"));
        co_return;
    }

    if (QFileInfo::exists(_mkSealedFile)) {
        try {
            const QString sealed = sha256OfContent(readTextOrThrow(_mkSealedFile));
            _lastMkHash = current;
            if (sealed != current) {
                qCWarning(lcVault).noquote() << (QStringLiteral("mk.json differs from sealed (no keychain data) sealed=%1 current=%2")
                        .arg(sealed, current));
                _prepareSealedCandidate();
                co_return;
            }
            try {
                auto save = _keychain().saveMkFingerprint(_vaultId, current);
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
    if (const auto fp = readText(_mkFingerprintFile); fp && !fp->trimmed().isEmpty() && fp->trimmed() != current)
        qCWarning(lcVault).noquote() << (QStringLiteral("mk.json differs from file fingerprint (TOFU with warning) fp=%1 current=%2")
                .arg(fp->trimmed(), current));
}

// The sealed copy becomes a candidate only; mk.json keeps its content until a key derived
// from the candidate has opened the index (a seal could be stale or planted).
bool EncryptedRepo::_prepareSealedCandidate()
{
    if (!QFileInfo::exists(_mkSealedFile)) {
        qCWarning(lcVault).noquote() << (QStringLiteral("No mk.sealed available for recovery"));
        return false;
    }
    try {
        const QString text = readTextOrThrow(_mkSealedFile);
        if (sha256OfContent(text) == _computeMkHash())
            return true; // the seal agrees with mk.json: nothing to restore
        const MkKdfParams params = MkKdfParams::fromJson(parseObjectOrThrow(text, "mk.sealed"));
        _sealedCandidate = std::make_pair(text, params);
        return true;
    } catch (const std::exception& e) {
        qCWarning(lcVault).noquote() << (QStringLiteral("Failed to restore from mk.sealed: ") + errorText(e));
        return false;
    }
}

QCoro::Task<bool> EncryptedRepo::_restoreMkFromSealed()
{
    if (!_sealedCandidate)
        co_return false;
    const QString text = _sealedCandidate->first;
    _sealedCandidate.reset();
    try {
        auto write = _writeAtomic(_mkParamsJson, text);
        co_await write;
        _readKeyFile(readTextOrThrow(_mkParamsJson));
        _lastMkHash = _computeMkHash();
        qCInfo(lcVault).noquote() << (QStringLiteral("Restored mk.json from mk.sealed"));
        co_return true;
    } catch (const std::exception& e) {
        qCWarning(lcVault).noquote() << (QStringLiteral("Failed to restore from mk.sealed: ") + errorText(e));
        co_return false;
    }
}

QCoro::Task<void> EncryptedRepo::_sealMkIfChanged()
{
    const std::shared_ptr<bool> alive = _alive;
    try {
        if (!QFileInfo::exists(_mkParamsJson))
            co_return;
        const QString current = _computeMkHash();
        if (!_lastMkHash.isEmpty() && _lastMkHash == current)
            co_return;
        auto writeSeal = _writeAtomic(_mkSealedFile, readTextOrThrow(_mkParamsJson));
        co_await writeSeal;
        if (!*alive)
            co_return;
        auto writeFingerprint = _writeAtomic(_mkFingerprintFile, current);
        co_await writeFingerprint;
        if (!*alive)
            co_return;
        try {
            auto save = _keychain().saveMkFingerprint(_vaultId, current);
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

void EncryptedRepo::_checkIterationBounds() const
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
bool EncryptedRepo::_isBrandNewVault() const
{
    if (QFileInfo::exists(_indexEnc) || QFileInfo::exists(_vaultDekSealedFile))
        return false;
    const auto noteFiles = QDir(_notesDir).entryList({QStringLiteral("*.json.enc"), QStringLiteral("*.md.enc"),
                                                      QStringLiteral("*.md")},
                                                     QDir::Files | QDir::Hidden);
    if (!noteFiles.isEmpty())
        return false;
    if (!QDir(_trashDir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
        return false;
    return _listSnapshotsNewestFirst().isEmpty();
}

QCoro::Task<void> EncryptedRepo::_ensureUnlocked(QString prompt)
{
    if (!_mk.isNull())
        co_return;
    auto unlock = _tryUnlockOnce(prompt);
    if (!co_await unlock)
        throw stateError(QStringLiteral("Vault password not provided or incorrect"), QStringLiteral("未提供库密码或口令错误"),
                         QStringLiteral("password_incorrect"));
}

QCoro::Task<bool> EncryptedRepo::_tryUnlockOnce(QString prompt)
{
    auto ask = _askPassword(prompt);
    const std::optional<QString> password = co_await ask;
    if (!password || password->isEmpty())
        co_return false;
    _checkIterationBounds();

    if (!QFileInfo::exists(_indexEnc)) {
        if (!_isBrandNewVault())
            throw stateError(QStringLiteral("The vault's index file is missing, so the password cannot be checked."),
                             QStringLiteral("笔记库的索引文件缺失，无法验证密码。"), QStringLiteral("index_missing"));
        // A brand-new vault: the password becomes the vault password.
        if (!_kdf.iterationsInBounds())
            co_return false;
        auto derive = VaultCrypto::deriveMk(*password, _kdf);
        const SecretKey key = co_await derive;
        _mk = key;
        _records.clear();
        co_await _saveIndex();
        co_return true;
    }

    // The sealed key file is tried first; the one whose key opens the index wins.
    if (_sealedCandidate && _sealedCandidate->second.iterationsInBounds()) {
        auto derive = VaultCrypto::deriveMk(*password, _sealedCandidate->second);
        const SecretKey key = co_await derive;
        auto prove = _proveKeyAndLoad(key);
        if (co_await prove) {
            co_await _restoreMkFromSealed();
            co_return true;
        }
    }
    if (_kdf.iterationsInBounds()) {
        auto derive = VaultCrypto::deriveMk(*password, _kdf);
        const SecretKey key = co_await derive;
        auto prove = _proveKeyAndLoad(key);
        if (co_await prove) {
            _sealedCandidate.reset();
            co_return true;
        }
    }
    co_return false;
}

QCoro::Task<bool> EncryptedRepo::_proveKeyAndLoad(SecretKey key)
{
    const QString text = readTextOrThrow(_indexEnc);
    bool damaged = false;
    if (VaultCrypto::looksLikeEnvelope(text)) {
        _mk = key;
        try {
            co_await _loadIndex();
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
            auto parse = _parseIndexText(text, SecretKey());
            _records = co_await parse;
            if (_verifyMkAgainstOldIndex(key)) {
                _mk = key;
                co_await _saveIndex();
                co_return true;
            }
        } catch (...) {
            qCDebug(lcVault) << "the key did not prove on the older plain index:" << repo_detail::currentErrorText();
        }
    }
    _mk = SecretKey();
    _records.clear();
    // A key that opens a snapshot is the vault's key too: then the index itself is
    // damaged, and the user must hear that rather than "wrong password".
    if (!damaged)
    {
        auto probe = _keyOpensASnapshot(key);
        damaged = co_await probe;
    }
    if (damaged)
        throw stateError(QStringLiteral("The vault's index file is damaged. Restore it from one of its snapshots, "
                                        "then unlock again."),
                         QStringLiteral("笔记库的索引文件已损坏。请先从索引快照恢复索引，然后再解锁。"),
                         QStringLiteral("index_damaged"));
    co_return false;
}

bool EncryptedRepo::_verifyMkAgainstOldIndex(const SecretKey& key)
{
    for (const RecordPtr& r : _records) {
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
    if (QFileInfo::exists(_vaultDekSealedFile)) {
        try {
            VaultCrypto::unwrapDek(key, Wrapped::fromJson(parseObjectOrThrow(readTextOrThrow(_vaultDekSealedFile),
                                                                              "vault.dek.sealed")));
            return true;
        } catch (...) {
            return false;
        }
    }
    return true;
}

bool EncryptedRepo::_vaultHoldsBlobs() const
{
    QDirIterator it(_root, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (it.next().endsWith(QLatin1String(".enc.json")))
            return true;
    }
    return false;
}

QCoro::Task<void> EncryptedRepo::_initOrUnwrapVaultDek()
{
    if (_mk.isNull())
        co_return;
    try {
        if (QFileInfo::exists(_vaultDekSealedFile)) {
            QFile f(_vaultDekSealedFile);
            if (!f.open(QIODevice::ReadOnly)) {
                qCWarning(lcVault).noquote() << (QStringLiteral("_initOrUnwrapVaultDek read failed: %1 — falling back to MK (sealed "
                                   "file left as-is)")
                        .arg(f.errorString()));
                co_return;
            }
            const QString text = QString::fromUtf8(f.readAll());
            f.close();
            try {
                _vaultDek = VaultCrypto::unwrapDek(_mk, Wrapped::fromJson(parseObjectOrThrow(text, "vault.dek.sealed")));
                co_return;
            } catch (const std::exception& e) {
                // Never written over: blobs sealed under it would be lost for good.
                qCWarning(lcVault).noquote() << (QStringLiteral("_initOrUnwrapVaultDek: sealed file cannot be opened (%1)")
                        .arg(errorText(e)));
            }
            if (_vaultHoldsBlobs()) {
                _vaultDekProblem = S::tr(
                    QStringLiteral("The vault's data key could not be opened. It was left unchanged; some stored images "
                                   "and caches may not load."),
                    QStringLiteral("无法打开笔记库的数据密钥。文件未作改动；部分已保存的图片和缓存可能无法加载。"));
                DiagnosticLog::instance().record(QStringLiteral("vault data key unreadable; kept, master key stands in"));
                co_return;
            }
            const QString aside = _vaultDekSealedFile + QStringLiteral(".unreadable-")
                                  + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
            if (!QFile::rename(_vaultDekSealedFile, aside)) {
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
        const Wrapped wrapped = VaultCrypto::wrapDek(_mk, dek);
        auto write = _writeAtomic(_vaultDekSealedFile, QString::fromStdString(wrapped.toJson().dump()));
        co_await write;
        _vaultDek = dek;
        qCInfo(lcVault).noquote() << (QStringLiteral("Generated new vault DEK"));
    } catch (const std::exception& e) {
        qCWarning(lcVault).noquote() << (QStringLiteral("_initOrUnwrapVaultDek failed: %1 — falling back to MK").arg(errorText(e)));
        _vaultDek = SecretKey();
    }
}

// ---- master-key operations ----

QCoro::Task<QString> EncryptedRepo::encryptWithMk(QString text)
{
    if (_mk.isNull())
        throw stateError(QStringLiteral("Vault not unlocked"), QStringLiteral("笔记库未解锁"), QStringLiteral("locked"));
    auto task = VaultCrypto::encryptTextAuto(_mk, text);
    co_return co_await task;
}

QCoro::Task<std::optional<QString>> EncryptedRepo::decryptWithMk(QString envelope)
{
    if (_mk.isNull())
        co_return std::nullopt;
    try {
        auto task = VaultCrypto::decryptTextAuto(_mk, envelope);
        co_return co_await task;
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace zn
