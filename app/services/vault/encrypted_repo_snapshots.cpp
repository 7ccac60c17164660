#include "services/vault/encrypted_repo.h"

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

QList<QFileInfo> EncryptedRepo::_listSnapshotsNewestFirst() const
{
    QList<QFileInfo> out;
    const auto entries = QDir(_indexSnapshotsDir).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& fi : entries) {
        if (fi.fileName().endsWith(QLatin1String(".enc")) && fi.lastModified().isValid())
            out.append(fi);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() > b.lastModified(); });
    return out;
}

QCoro::Task<void> EncryptedRepo::_snapshotIndex()
{
    const std::shared_ptr<bool> alive = _alive;
    try {
        // Read and checked on a worker: the index of a large vault is megabytes of text.
        auto read = runOnWorker([source = _indexEnc]() -> std::optional<QString> {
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
        const QString target = QDir(_indexSnapshotsDir).filePath(snapshotName(QDateTime::currentDateTime()));
        auto write = _writeAtomic(target, *text);
        co_await write;
        if (*alive)
            _pruneIndexSnapshots();
    } catch (const std::exception& e) {
        qCWarning(lcVault).noquote() << (QStringLiteral("_snapshotIndex failed: ") + QString::fromUtf8(e.what()));
    }
}

void EncryptedRepo::_pruneIndexSnapshots()
{
    const QDateTime cutoff = QDateTime::currentDateTime().addSecs(-kSnapshotMaxAgeSeconds);
    for (const QFileInfo& fi : _listSnapshotsNewestFirst()) {
        if (fi.lastModified() < cutoff)
            QFile::remove(fi.absoluteFilePath());
    }
    const QList<QFileInfo> rest = _listSnapshotsNewestFirst();
    for (qsizetype i = kSnapshotKeepCount; i < rest.size(); ++i)
        QFile::remove(rest[i].absoluteFilePath());
}

QCoro::Task<bool> EncryptedRepo::_keyOpensASnapshot(SecretKey key) const
{
    for (const QFileInfo& snapshot : _listSnapshotsNewestFirst()) {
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

QCoro::Task<bool> EncryptedRepo::recoverIndexFromSnapshot()
{
    try {
        const QList<QFileInfo> snapshots = _listSnapshotsNewestFirst();
        if (snapshots.isEmpty())
            co_return false;

        // While locked, the key comes from the password and is kept only once a snapshot
        // opens under it: that snapshot is the proof.
        SecretKey key = _mk;
        if (key.isNull()) {
            const QString prompt =
                S::tr(QStringLiteral("Enter vault password to restore the index"), QStringLiteral("请输入库密码以恢复索引"));
            auto ask = _askPassword(prompt);
            const std::optional<QString> password = co_await ask;
            if (!password || password->isEmpty())
                co_return false;
            _checkIterationBounds();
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
                auto parse = _parseIndexText(text, key);
                records = co_await parse;
            } catch (...) {
                continue; // damaged, or under an earlier master key: try the next one
            }
            // Proved to load: only now is the current index replaced.
            auto write = _writeAtomic(_indexEnc, text);
            co_await write;
            _mk = key;
            _applyLoadedRecords(std::move(records));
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
