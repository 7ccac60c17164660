// Older vault layouts brought up to date at every open: backups moved into the keyguard,
// plain derived data encrypted, vault blobs moved to the vault data key and decoration
// blobs to the master key. Each step checks a file before converting it, so a second
// run changes nothing; a failed file keeps its old form and is tried again next time.
#include "services/vault/encrypted_repo.h"

#include "services/vault/encrypted_repo_internal.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace zn {
namespace {

using ojson = nlohmann::ordered_json;
using namespace repo_detail;

// Moves a file; a rename that fails (another file system) becomes copy and delete.
bool moveFile(const QString& from, const QString& to)
{
    if (QFile::rename(from, to))
        return true;
    if (!QFile::copy(from, to))
        return false;
    return QFile::remove(from);
}

bool opensUnder(const SecretKey& key, const QString& text)
{
    if (key.isNull())
        return false;
    try {
        VaultCrypto::decryptBytesWithDek(key, text);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

QCoro::Task<void> EncryptedRepo::_migrateOldBackups()
{
    const QDir root(_root);
    if (!root.exists()) {
        qCWarning(lcVault).noquote() << (QStringLiteral("Migration of old .bak files failed: the vault folder cannot be listed"));
        co_return;
    }
    const auto entries = root.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& fi : entries) {
        const QString name = fi.fileName();
        QString target;
        if (name.startsWith(QLatin1String("index.json.enc.bak."))) {
            const QString stamp = name.mid(int(qstrlen("index.json.enc.bak.")));
            if (stamp.isEmpty())
                continue;
            target = _indexSnapshotsDir + u'/' + stamp + QStringLiteral(".enc");
        } else if (name.startsWith(QLatin1String("mk.json.bak."))) {
            target = _keyguardDir + u'/' + name;
        } else {
            continue;
        }
        if (QFileInfo::exists(target))
            QFile::remove(fi.absoluteFilePath());
        else
            moveFile(fi.absoluteFilePath(), target);
    }
}

QCoro::Task<void> EncryptedRepo::_runOpenMigrations()
{
    auto derived = _migrateDerivedPlaintext();
    co_await derived;
    auto blobs = _migrateV1BlobsToV2();
    co_await blobs;
    try {
        auto decorations = _migrateDecorationBlobsToMk();
        co_await decorations;
    } catch (const std::exception& e) {
        // A folder that cannot be listed does not keep the vault closed; it is tried again next time.
        qCWarning(lcVault).noquote() << (QStringLiteral("decoration blob migration failed: ") + errorText(e));
    }
}

ojson EncryptedRepo::_readMigrationMarkers() const
{
    QFile f(_keyguardDir + QStringLiteral("/migrations.json"));
    if (!f.open(QIODevice::ReadOnly))
        return ojson::object();
    const QByteArray bytes = f.readAll();
    ojson json = ojson::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return ojson::object();
    return json;
}

QCoro::Task<void> EncryptedRepo::_writeMigrationMarkers(ojson markers)
{
    QDir().mkpath(_keyguardDir);
    auto write = _writeAtomic(_keyguardDir + QStringLiteral("/migrations.json"), QString::fromStdString(markers.dump()));
    co_await write;
}

QCoro::Task<void> EncryptedRepo::_migrateDerivedPlaintext()
{
    if (_mk.isNull())
        co_return;
    ojson markers = _readMigrationMarkers();
    if (markers.value("derived_encryption_v1", ojson()) == ojson(true))
        co_return;
    bool failed = false;

    const QString derivedIndex = _path(QStringLiteral("derived_index.json"));
    if (QFileInfo::exists(derivedIndex)) {
        if (QFile::remove(derivedIndex)) {
            qCInfo(lcVault).noquote() << (QStringLiteral("Migrated: deleted plaintext derived_index.json"));
        } else {
            failed = true;
            qCWarning(lcVault).noquote() << (QStringLiteral("Migrate derived_index.json failed: cannot delete the file"));
        }
    }

    const std::pair<const char*, const char*> pairs[] = {
        {"derived/ai_topic_cache.json", "derived/ai_topic_cache"},
        {"derived/agent_audit.json", "derived/agent_audit"},
    };
    for (const auto& [plainName, keyName] : pairs) {
        const QString plainPath = QString::fromLatin1(plainName);
        const QString key = QString::fromLatin1(keyName);
        const QString plain = _path(plainPath);
        if (!QFileInfo::exists(plain))
            continue;
        QString problem;
        try {
            const QByteArray bytes = readBytesOrThrow(plain);
            const ojson check = ojson::parse(bytes.begin(), bytes.end(), nullptr, false);
            if (check.is_discarded())
                throw VaultError(VaultError::Kind::format, QStringLiteral("not valid JSON"));
            // The blob layout of the vault: <key>.enc.json, under the data key when there is one.
            const SecretKey with = _vaultDek.isNull() ? _mk : _vaultDek;
            const QString envelope = VaultCrypto::encryptBytesWithDek(with, bytes);
            auto write = _writeAtomic(_path(key + QStringLiteral(".enc.json")), envelope);
            co_await write;
            if (!QFile::remove(plain))
                throw VaultError(VaultError::Kind::io, QStringLiteral("cannot delete the plain file"));
            qCInfo(lcVault).noquote() << (QStringLiteral("Migrated a plain blob to ") + key + QStringLiteral(".enc.json"));
        } catch (const std::exception& e) {
            problem = errorText(e);
        }
        if (!problem.isEmpty()) {
            failed = true;
            qCWarning(lcVault).noquote() << (QStringLiteral("Migration of the plain blob ") + key + QStringLiteral(" failed: ") + problem);
        }
    }
    if (failed)
        co_return;
    markers["derived_encryption_v1"] = true;
    markers["derived_encryption_v1_ts"] = QDateTime::currentMSecsSinceEpoch();
    try {
        auto write = _writeMigrationMarkers(markers);
        co_await write;
    } catch (const std::exception& e) {
        qCWarning(lcVault).noquote() << (QStringLiteral("Write migration marker failed: ") + errorText(e));
    }
}

QCoro::Task<void> EncryptedRepo::_migrateV1BlobsToV2()
{
    if (_mk.isNull() || _vaultDek.isNull())
        co_return;
    ojson markers = _readMigrationMarkers();
    if (markers.value("derived_encryption_v2", ojson()) == ojson(true))
        co_return;
    bool failed = false;
    for (const char* keyName : {"derived_index", "derived/ai_topic_cache", "derived/agent_audit"}) {
        const QString key = QString::fromLatin1(keyName);
        const QString file = _path(key + QStringLiteral(".enc.json"));
        if (!QFileInfo::exists(file))
            continue;
        QString problem;
        try {
            const QString text = QString::fromUtf8(readBytesOrThrow(file));
            if (opensUnder(_vaultDek, text))
                continue;
            QByteArray bytes = VaultCrypto::decryptBytesWithDek(_mk, text);
            const QString envelope = VaultCrypto::encryptBytesWithDek(_vaultDek, bytes);
            VaultCrypto::wipe(bytes);
            auto write = _writeAtomic(file, envelope);
            co_await write;
            qCInfo(lcVault).noquote() << (QStringLiteral("Migrated v1→v2: ") + key);
        } catch (const std::exception& e) {
            problem = errorText(e);
        }
        if (!problem.isEmpty()) {
            failed = true;
            qCWarning(lcVault).noquote() << (QStringLiteral("Migrate v1→v2 ") + key + QStringLiteral(" failed: ") + problem);
        }
    }
    if (failed)
        co_return;
    markers["derived_encryption_v2"] = true;
    markers["derived_encryption_v2_ts"] = QDateTime::currentMSecsSinceEpoch();
    try {
        QByteArray dekBytes = _vaultDek.copyBytes();
        markers["derived_encryption_v2_dek_fp"] = VaultCrypto::sha256Hex(dekBytes).left(16).toStdString();
        VaultCrypto::wipe(dekBytes);
    } catch (...) {
        qCWarning(lcVault) << "cannot fingerprint the vault data key:" << repo_detail::currentErrorText();
    }
    try {
        auto write = _writeMigrationMarkers(markers);
        co_await write;
    } catch (const std::exception& e) {
        qCWarning(lcVault).noquote() << (QStringLiteral("Write v2 migration marker failed: ") + errorText(e));
    }
}

QCoro::Task<void> EncryptedRepo::_migrateDecorationBlobsToMk()
{
    const QString dir = _path(QStringLiteral("decoration_blobs"));
    if (_mk.isNull() || !QFileInfo(dir).isDir())
        co_return;
    if (!QDir(dir).isReadable())
        throw VaultError(VaultError::Kind::io, QStringLiteral("Cannot list decoration_blobs"));
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    static const QString suffix = QStringLiteral(".png.enc.json");
    int migrated = 0;
    int alreadyMk = 0;
    int otherDevice = 0;
    const auto entries = QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& fi : entries) {
        const QString name = fi.fileName();
        if (!name.endsWith(suffix))
            continue;
        const QString stem = name.left(name.size() - suffix.size());
        if (!hex.match(stem).hasMatch())
            continue;
        QString problem;
        try {
            const QString text = QString::fromUtf8(readBytesOrThrow(fi.absoluteFilePath()));
            if (opensUnder(_mk, text)) {
                ++alreadyMk;
                continue;
            }
            if (_vaultDek.isNull() || !opensUnder(_vaultDek, text)) {
                ++otherDevice;
                continue;
            }
            QByteArray bytes = VaultCrypto::decryptBytesWithDek(_vaultDek, text);
            const QByteArray nonce = QByteArray::fromHex(stem.left(24).toLatin1());
            const QString envelope = VaultCrypto::encryptBytesWithDekDeterministic(_mk, bytes, nonce);
            VaultCrypto::wipe(bytes);
            auto write = _writeAtomic(fi.absoluteFilePath(), envelope);
            co_await write;
            ++migrated;
        } catch (const std::exception& e) {
            problem = errorText(e);
        }
        if (!problem.isEmpty())
            qCWarning(lcVault).noquote() << (QStringLiteral("decoration blob migrate skipped ") + stem.left(8) + QStringLiteral("…: ")
                + problem);
    }
    if (migrated > 0 || otherDevice > 0)
        qCWarning(lcVault).noquote() << (QStringLiteral("decoration blob migration: migrated=%1, already_mk=%2, other_device=%3")
                .arg(migrated)
                .arg(alreadyMk)
                .arg(otherDevice));
}

} // namespace zn
