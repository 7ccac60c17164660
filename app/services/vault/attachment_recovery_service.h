#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace zn {

class EncryptedRepo;

enum class AttachmentRecoveryStatus { recovered, alreadyPresent, notFound, ambiguous, blockedByNp, unavailable };

struct AttachmentRecoveryResult {
    AttachmentRecoveryStatus status = AttachmentRecoveryStatus::notFound;
    std::optional<QString> path; // the temporary file, only for recovered
    int candidates = 0;          // distinct contents, only for ambiguous

    static AttachmentRecoveryResult of(AttachmentRecoveryStatus status) { return {status, std::nullopt, 0}; }
    bool operator==(const AttachmentRecoveryResult&) const = default;
};

// A file outside the live attachment folders that may hold a note's attachment.
struct OrphanCandidate {
    QString noteId;
    QString path;
    bool operator==(const OrphanCandidate&) const = default;
};

// The recovery's view of the open vault: attachment names and reads through the
// repository (never with a note password), the orphan and backup folders of the vault,
// and the hash the resource registry recorded for an attachment.
class EncryptedRepoRecoverySource {
public:
    // The registry's recorded SHA-256 (lowercase hex) of a resource id, if any.
    using RecordedHashLookup = std::function<QCoro::Task<std::optional<QString>>(QString resourceId)>;

    EncryptedRepoRecoverySource(EncryptedRepo& repo, std::optional<QString> vaultRoot,
                                RecordedHashLookup recordedHash = {});

    QCoro::Task<bool> hasNotePassword(QString noteId);
    QCoro::Task<QStringList> listAttachmentNames(QString noteId);
    QCoro::Task<std::optional<QString>> localAliasTarget(QString noteId, QString name);
    // Live notes, then trashed ones, each id once.
    QCoro::Task<QStringList> listCandidateNoteIds();
    QCoro::Task<bool> isReadableInNote(QString noteId, QString name);
    QCoro::Task<std::optional<QString>> recordedSha256(QString name);
    // Sync-deleted backups first, then trash orphans; only files of notes the vault knows.
    QCoro::Task<QList<OrphanCandidate>> listOrphanCandidates(QString name);
    QCoro::Task<std::optional<QByteArray>> readOrphanCandidate(OrphanCandidate candidate, QString name);
    QCoro::Task<std::optional<QByteArray>> readAttachment(QString noteId, QString name);
    // A new folder "kx_recover_*" in the program's private temporary folder holding the
    // file; the caller deletes the folder after use. VaultError io on failure.
    QCoro::Task<QString> writeTempFile(QString fileName, QByteArray bytes);

private:
    QCoro::Task<QList<OrphanCandidate>> _scanSyncDeletedBackups(QString vault, QString name);
    QCoro::Task<QList<OrphanCandidate>> _scanTrashOrphans(QString vault, QString name);

    EncryptedRepo& _repo;
    std::optional<QString> _vaultRoot;
    RecordedHashLookup _recordedHash;
};

// Finds an identical copy of a missing or unreadable attachment elsewhere in the vault
// (other notes, live or trashed, sync-deleted backups, trash orphans), verified against
// the recorded hash, and hands it back as a temporary file. Writes nothing into the vault.
// Made per request. UI thread only.
class AttachmentRecoveryService {
public:
    static constexpr int kMaxCandidates = 16;

    explicit AttachmentRecoveryService(EncryptedRepoRecoverySource& source) : _source(source) {}

    QCoro::Task<AttachmentRecoveryResult> recover(QString noteId, QString name);

private:
    using CandidateReader = std::function<QCoro::Task<std::optional<QByteArray>>(int index)>;
    QCoro::Task<std::optional<AttachmentRecoveryResult>> _localGate(QString name, QString noteId);
    QCoro::Task<AttachmentRecoveryResult> _pickVerified(QString name, QString matchedName, int count,
                                                        CandidateReader read);
    QCoro::Task<AttachmentRecoveryResult> _recoverFromOrphans(QString name);
    QCoro::Task<AttachmentRecoveryResult> _writeOut(QString name, QByteArray bytes);

    EncryptedRepoRecoverySource& _source;
};

} // namespace zn
