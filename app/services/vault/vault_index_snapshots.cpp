#include "services/vault/vault_index_store.h"

#include "services/vault/vault_context.h"

#include "l10n/s.h"
#include "utils/worker.h"
#include "services/vault/encrypted_repo_internal.h"

#include <QDebug>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <optional>

namespace zn {
namespace {

QString snapshotName(const QDateTime& local)
{
    return QString::number(local.date().year()) + local.toString(QStringLiteral("MMdd-HHmmss")) + QStringLiteral(".enc");
}

} // namespace

QList<QFileInfo> VaultIndexStore::listSnapshotsNewestFirst() const
{
    QList<QFileInfo> out;
    const auto entries = QDir(_ctx->indexSnapshotsDir).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& fi : entries) {
        if (fi.fileName().endsWith(QLatin1String(".enc")) && fi.lastModified().isValid())
            out.append(fi);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() > b.lastModified(); });
    return out;
}

QCoro::Task<void> VaultIndexStore::snapshotCurrent()
{
    const std::shared_ptr<bool> alive = _ctx->alive;
    try {
        // Read and checked on a worker: the index of a large vault is megabytes of text.
        auto read = runOnWorker([source = _ctx->indexEnc]() -> std::optional<QString> {
            if (!QFileInfo::exists(source))
                return std::nullopt;
            QFile f(source);
            if (!f.open(QIODevice::ReadOnly))
                throw VaultError(VaultError::Kind::io, f.errorString());
            QString text = QString::fromUtf8(f.readAll());
            // An older plain index is not copied: a snapshot must never keep note titles in the clear.
            if (!VaultCrypto::looksLikeEnvelope(text))
                return std::nullopt;
            return text;
        });
        const std::optional<QString> text = co_await read;
        if (!text || !*alive)
            co_return;
        const QString target = QDir(_ctx->indexSnapshotsDir).filePath(snapshotName(QDateTime::currentDateTime()));
        auto write = _ctx->writeAtomic(target, *text);
        co_await write;
        if (*alive)
            pruneSnapshots();
    } catch (const std::exception& e) {
        qCWarning(lcVault).noquote() << (QStringLiteral("_snapshotIndex failed: ") + QString::fromUtf8(e.what()));
    }
}

void VaultIndexStore::pruneSnapshots()
{
    const QDateTime cutoff = QDateTime::currentDateTime().addSecs(-kSnapshotMaxAgeSeconds);
    for (const QFileInfo& fi : listSnapshotsNewestFirst()) {
        if (fi.lastModified() < cutoff)
            QFile::remove(fi.absoluteFilePath());
    }
    const QList<QFileInfo> rest = listSnapshotsNewestFirst();
    for (qsizetype i = kSnapshotKeepCount; i < rest.size(); ++i)
        QFile::remove(rest[i].absoluteFilePath());
}

QCoro::Task<bool> VaultIndexStore::keyOpensASnapshot(SecretKey key) const
{
    for (const QFileInfo& snapshot : listSnapshotsNewestFirst()) {
        QFile f(snapshot.absoluteFilePath());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        if (!VaultCrypto::looksLikeEnvelope(text))
            continue;
        try {
            auto decrypt = VaultCrypto::decryptTextAuto(key, text);
            co_await decrypt;
            co_return true;
        } catch (...) {
            qCDebug(lcVault) << "the snapshot did not open under the key:" << repo_detail::currentErrorText();
        }
    }
    co_return false;
}

} // namespace zn
