#pragma once
#include <QString>
#include <QCoro/QCoroTask>

#include <optional>

namespace zn {

// What the repository asks of the vault's resource registry when it stores an attachment:
// whether an identical write can be skipped, whether the same content already lies in the
// note under another name (then an alias is written), and the bookkeeping after a write.
// The registry owns its file; the repository never reads it. Failures of any call are
// ignored by the repository (a failed query means "write in full"). UI thread only.
class AttachmentRegistry {
public:
    virtual ~AttachmentRegistry() = default;

    virtual QCoro::Task<bool> canSkipAttachmentWriteBySha256(qint64 size, QString noteId, QString resourceId,
                                                             QString sha256Hex, QString path) = 0;
    virtual QCoro::Task<std::optional<QString>> findReusableResourceIdBySha256InNote(QString resourceId,
                                                                                     QString noteId,
                                                                                     QString sha256Hex) = 0;
    virtual QCoro::Task<void> upsertAttachment(qint64 size, QString noteId, QString originalName,
                                               QString resourceId, QString sha256Hex, QString path) = 0;
    virtual void touch(const QString& noteId, const QString& resourceId) = 0;
};

// What one sweep of a note's attachment folder for unreferenced files removed.
struct OrphanSweepOutcome {
    int removedFiles = 0;
    qint64 freedBytes = 0;

    OrphanSweepOutcome& operator+=(const OrphanSweepOutcome& other)
    {
        removedFiles += other.removedFiles;
        freedBytes += other.freedBytes;
        return *this;
    }
    // "Cleanup complete: removed 3 files, freed 1.50 MB"
    QString summary() const
    {
        return QStringLiteral("Cleanup complete: removed %1 files, freed %2 MB")
            .arg(removedFiles)
            .arg(double(freedBytes) / 1048576.0, 0, 'f', 2);
    }
    bool operator==(const OrphanSweepOutcome&) const = default;
};

} // namespace zn
