#include "services/vault/encrypted_repo_migrations.h"

#include "services/vault/vault_context.h"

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

ojson readMigrationMarkers(const VaultContext* ctx)
{
    QFile f(ctx->keyguardDir + QStringLiteral("/migrations.json"));
    if (!f.open(QIODevice::ReadOnly))
        return ojson::object();
    const QByteArray bytes = f.readAll();
    ojson json = ojson::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return ojson::object();
    return json;
}

QCoro::Task<void> writeMigrationMarkers(VaultContext* ctx, ojson markers)
{
    QDir().mkpath(ctx->keyguardDir);
    auto write = ctx->writeAtomic(ctx->keyguardDir + QStringLiteral("/migrations.json"), QString::fromStdString(markers.dump()));
    co_await write;
}

QCoro::Task<void> migrateDerivedPlaintext(VaultContext* ctx)
{
    if (ctx->mk.isNull())
        co_return;
    ojson markers = readMigrationMarkers(ctx);
    if (markers.value("derived_encryption_v1", ojson()) == ojson(true))
        co_return;
    bool failed = false;

    const QString derivedIndex = ctx->path(QStringLiteral("derived_index.json"));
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
        const QString plain = ctx->path(plainPath);
        if (!QFileInfo::exists(plain))
            continue;
        QString problem;
        try {
            const QByteArray bytes = readBytesOrThrow(plain);
            const ojson check = ojson::parse(bytes.begin(), bytes.end(), nullptr, false);
            if (check.is_discarded())
                throw VaultError(VaultError::Kind::format, QStringLiteral("not valid JSON"));
            // The blob layout of the vault: <key>.enc.json, under the data key when there is one.
            const SecretKey with = ctx->vaultDek.isNull() ? ctx->mk : ctx->vaultDek;
            const QString envelope = VaultCrypto::encryptBytesWithDek(with, bytes);
            auto write = ctx->writeAtomic(ctx->path(key + QStringLiteral(".enc.json")), envelope);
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
        auto write = writeMigrationMarkers(ctx, markers);
        co_await write;
    } catch (const std::exception& e) {
        qCWarning(lcVault).noquote() << (QStringLiteral("Write migration marker failed: ") + errorText(e));
    }
}

QCoro::Task<void> migrateV1BlobsToV2(VaultContext* ctx)
{
    if (ctx->mk.isNull() || ctx->vaultDek.isNull())
        co_return;
    ojson markers = readMigrationMarkers(ctx);
    if (markers.value("derived_encryption_v2", ojson()) == ojson(true))
        co_return;
    bool failed = false;
    for (const char* keyName : {"derived_index", "derived/ai_topic_cache", "derived/agent_audit"}) {
        const QString key = QString::fromLatin1(keyName);
        const QString file = ctx->path(key + QStringLiteral(".enc.json"));
        if (!QFileInfo::exists(file))
            continue;
        QString problem;
        try {
            const QString text = QString::fromUtf8(readBytesOrThrow(file));
            if (opensUnder(ctx->vaultDek, text))
                continue;
            QByteArray bytes = VaultCrypto::decryptBytesWithDek(ctx->mk, text);
            const QString envelope = VaultCrypto::encryptBytesWithDek(ctx->vaultDek, bytes);
            VaultCrypto::wipe(bytes);
            auto write = ctx->writeAtomic(file, envelope);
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
        QByteArray dekBytes = ctx->vaultDek.copyBytes();
        markers["derived_encryption_v2_dek_fp"] = VaultCrypto::sha256Hex(dekBytes).left(16).toStdString();
        VaultCrypto::wipe(dekBytes);
    } catch (...) {
        qCWarning(lcVault) << "cannot fingerprint the vault data key:" << repo_detail::currentErrorText();
    }
    try {
        auto write = writeMigrationMarkers(ctx, markers);
        co_await write;
    } catch (const std::exception& e) {
        qCWarning(lcVault).noquote() << (QStringLiteral("Write v2 migration marker failed: ") + errorText(e));
    }
}

QCoro::Task<void> migrateDecorationBlobsToMk(VaultContext* ctx)
{
    const QString dir = ctx->path(QStringLiteral("decoration_blobs"));
    if (ctx->mk.isNull() || !QFileInfo(dir).isDir())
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
            if (opensUnder(ctx->mk, text)) {
                ++alreadyMk;
                continue;
            }
            if (ctx->vaultDek.isNull() || !opensUnder(ctx->vaultDek, text)) {
                ++otherDevice;
                continue;
            }
            QByteArray bytes = VaultCrypto::decryptBytesWithDek(ctx->vaultDek, text);
            const QByteArray nonce = QByteArray::fromHex(stem.left(24).toLatin1());
            const QString envelope = VaultCrypto::encryptBytesWithDekDeterministic(ctx->mk, bytes, nonce);
            VaultCrypto::wipe(bytes);
            auto write = ctx->writeAtomic(fi.absoluteFilePath(), envelope);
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

} // namespace

namespace vault_migrations {

QCoro::Task<void> migrateOldBackups(VaultContext* ctx)
{
    const QDir root(ctx->root);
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
            target = ctx->indexSnapshotsDir + u'/' + stamp + QStringLiteral(".enc");
        } else if (name.startsWith(QLatin1String("mk.json.bak."))) {
            target = ctx->keyguardDir + u'/' + name;
        } else {
            continue;
        }
        if (QFileInfo::exists(target))
            QFile::remove(fi.absoluteFilePath());
        else
            moveFile(fi.absoluteFilePath(), target);
    }
}

QCoro::Task<void> runOpenMigrations(VaultContext* ctx)
{
    auto derived = migrateDerivedPlaintext(ctx);
    co_await derived;
    auto blobs = migrateV1BlobsToV2(ctx);
    co_await blobs;
    try {
        auto decorations = migrateDecorationBlobsToMk(ctx);
        co_await decorations;
    } catch (const std::exception& e) {
        // A folder that cannot be listed does not keep the vault closed; it is tried again next time.
        qCWarning(lcVault).noquote() << (QStringLiteral("decoration blob migration failed: ") + errorText(e));
    }
}

} // namespace vault_migrations
} // namespace zn
