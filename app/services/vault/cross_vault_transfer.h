#pragma once
#include "services/vault/vault_crypto.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <optional>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zn {

class EncryptedRepo;

// One note of the open vault with everything it needs, decrypted, held in memory only
// between the export and the import of one transfer.
struct NoteTransferPackage {
    nlohmann::ordered_json primaryJson;
    std::vector<std::pair<QString, QByteArray>> attachments;     // name, content, in listing order
    std::vector<std::pair<QString, QByteArray>> decorationBlobs; // sha256 hex, image bytes
    QString title;
    QStringList tags;
    QString kind = QStringLiteral("note");
    bool pinned = false;
    qint64 createdMs = 0;
    // The note's own password when it has one: the target wraps the new note key under it
    // too, so the note stays protected. Never logged or stored in the clear.
    std::optional<QString> notePassword;
    std::optional<QString> notePasswordHint;
};

// Attachments the note refers to could not be read; nothing was written anywhere.
class CrossVaultAttachmentReadException : public std::runtime_error {
public:
    CrossVaultAttachmentReadException(QString noteId, std::set<QString> failed);
    QString noteId;
    std::set<QString> failed;
};

struct ImportToVaultResult {
    QString noteId; // the new note's id in the target
};

// Copying notes into another vault (or into this one again) without sharing block ids.
// The target vault is never the open one: its files are written directly, in the formats
// the repository reads, under the target's master key. UI thread; key derivation and
// nothing else runs on a worker.
struct CrossVaultTransfer {
    // A copy of a primary note JSON in which every block of doc.blocks has a new UUID
    // (root and decoration anchors follow); everything else is copied unchanged.
    // VaultError type when doc or blocks is not an object or root not a list.
    static nlohmann::ordered_json deepCopyAndReId(const nlohmann::ordered_json& primaryJson);

    // Packs a note of the open vault. A note with its own password needs that password.
    // Unreadable attachments the note does not mention are left out; ones it mentions fail
    // with CrossVaultAttachmentReadException. The repository must outlive the task.
    static QCoro::Task<NoteTransferPackage> exportNote(EncryptedRepo* repo, QString noteId,
                                                       std::optional<QString> notePassword = std::nullopt);

    // The target's master key, proved on its index. A target without an index offers
    // nothing to prove a password on and is refused ("unverifiable_password") rather than
    // trusted: a typo would otherwise make everything written there unreadable.
    // VaultError: "mk.json not found in target vault", "wrong_password".
    static QCoro::Task<SecretKey> verifyTargetVaultPassword(QString vaultPath, QString password);

    // Writes the package as a new note with a new id and note key; the index is written
    // last. On any failure every file this import wrote is removed again and the target's
    // index is left as it was.
    static QCoro::Task<ImportToVaultResult> importNoteToVault(NoteTransferPackage package, bool preserveCreationDate,
                                                              SecretKey targetMk, QString targetVaultPath,
                                                              qint64 nowMs = 0);

    // The trimmed .sync/vault.label when not blank, else the folder name.
    static QString readVaultLabel(const QString& path);
    static bool isEncryptedVault(const QString& path);
};

} // namespace zn
