#pragma once
#include "services/vault/index_record.h"

#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>

#include <memory>

namespace zn {

struct VaultContext;
class VaultIndexStore;

// The trash: a note's files moved into `.trash` plus the `trashed` flag of its record.
// Attachments and drafts stay where they are; history goes with a final delete. Every
// change needs the vault unlocked and ends with an index save. The context and the index
// store must outlive the part. UI thread only.
class VaultTrash {
public:
    using RecordPtr = std::shared_ptr<IndexRecord>;
    struct BatchResult {
        QStringList failedIds;
        int moved = 0;
    };

    VaultTrash(VaultContext* ctx, VaultIndexStore* index) : _ctx(ctx), _index(index) {}

    QCoro::Task<void> moveToTrash(QString id);
    QCoro::Task<BatchResult> batchMoveToTrash(QStringList ids);
    QCoro::Task<void> restoreFromTrash(QString id);
    QCoro::Task<void> deleteForever(QString id);
    QCoro::Task<int> deleteAllTrashed();
    // After a crash between moving a note's files and saving the index: the index is the
    // truth, files go back to where their record says. Called once the vault is open.
    void reconcileLocations();

private:
    RecordPtr placeholderRecord(const QString& id, qint64 now) const;
    QCoro::Task<void> moveOneToTrash(QString id, qint64 now);
    void deleteTrashFiles(const QString& id);
    void deleteHistoryQuietly(const QString& id);

    VaultContext* _ctx;
    VaultIndexStore* _index;
};

} // namespace zn
