#include "services/session/vault_open_maintenance.h"

#include "services/vault/encrypted_repo.h"
#include "services/vault/note_history_service.h"
#include "services/vault/notes_package_import_engine.h"
#include "utils/log_categories.h"
#include "utils/temp_sweeper.h"

#include <QDir>
#include <QFileInfo>

namespace zn::vault_maintenance {
namespace {

// The newest modification time among the trash files of a note; 0 when it has none.
qint64 newestTrashFileMs(const QString& trashDir, const QString& id)
{
    qint64 newest = 0;
    const QFileInfoList entries = QDir(trashDir).entryInfoList({id + QStringLiteral(".*"), id},
                                                              QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries)
        newest = std::max(newest, entry.lastModified().toMSecsSinceEpoch());
    return newest;
}

} // namespace

QCoro::Task<void> runOnOpen(std::shared_ptr<EncryptedRepo> repo, NoteHistoryService* history, QString vaultPath)
{
    try {
        auto reconcile = history->reconcileAll(vaultPath);
        co_await reconcile;
        QSet<QString> ids;
        auto live = repo->list();
        for (const auto& record : co_await live)
            ids.insert(record->id);
        auto trashed = repo->listTrash();
        for (const auto& record : co_await trashed)
            ids.insert(record->id);
        auto purge = history->purgeOrphans(vaultPath, ids);
        if (const int purged = co_await purge; purged > 0)
            qCInfo(lcVault) << "purged" << purged << "orphan history folders";
        auto staging = sweepStaleImportStaging(vaultPath);
        co_await staging;
        auto sweep = sweepAllTransientArtifacts({});
        co_await sweep;
    } catch (const std::exception& e) {
        qCWarning(lcVault) << "vault open maintenance failed:" << e.what();
    }
}

QCoro::Task<int> cleanupTrashOlderThan(std::shared_ptr<EncryptedRepo> repo, qint64 nowMs, int days)
{
    int removed = 0;
    try {
        const qint64 cutoff = nowMs - qint64(days) * 24 * 3600 * 1000;
        const QString trashDir = QDir(repo->rootPath()).filePath(QStringLiteral(".trash"));
        auto listing = repo->listTrash();
        const auto records = co_await listing;
        for (const auto& record : records) {
            // A rename keeps a file's old time, so a note edited long ago and trashed today
            // would look old: the record's update time (set when it was trashed) counts too.
            const qint64 newestFile = newestTrashFileMs(trashDir, record->id);
            if (newestFile == 0 || std::max(newestFile, record->updatedMs) >= cutoff)
                continue;
            auto drop = repo->deleteForever(record->id);
            co_await drop;
            ++removed;
        }
    } catch (const std::exception& e) {
        qCWarning(lcVault) << "trash clean-up stopped:" << e.what();
    }
    co_return removed;
}

} // namespace zn::vault_maintenance
