#pragma once
#include "services/vault/index_record.h"
#include "services/vault/vault_crypto.h"

#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

namespace zn {

struct VaultContext;
class VaultIndexStore;

// Named options of a primary JSON write.
struct PrimaryJsonWriteOptions {
    std::function<void(IndexRecord&)> mutateMeta; // changes the record after the file is written
    std::optional<QString> preEncodedJson;         // the JSON text of the map, already encoded
    bool silent = false;
};

// A note's files and its keys: creating a note, its primary JSON (notes/<id>.json.enc),
// legacy Markdown files, texts encrypted under the note's key for callers that keep them
// elsewhere, and the note password, a second wrap of the note key under a key derived
// from the note's own password (vault_note_passwords.cpp). Ids are checked before any
// path exists. The context and the index store must outlive the part. UI thread only;
// large texts go to a worker.
class VaultNoteFiles {
public:
    using RecordPtr = std::shared_ptr<IndexRecord>;
    static constexpr qint64 kNotePasswordIterations = 200000;

    // Called with the note id after every primary JSON write, whoever made it; failures ignored.
    static std::function<void(const QString&)> writeListener;

    VaultNoteFiles(VaultContext* ctx, VaultIndexStore* index) : _ctx(ctx), _index(index) {}

    QCoro::Task<RecordPtr> create(QString kind, QStringList tags, QString title, std::optional<QString> initialPlain);
    QCoro::Task<void> writePrimaryJson(QString id, nlohmann::ordered_json json, PrimaryJsonWriteOptions options);
    QCoro::Task<std::optional<nlohmann::ordered_json>> readPrimaryJson(QString id, std::optional<QString> npPassword,
                                                                     std::optional<QString> npKeyB64);
    QCoro::Task<QString> readPlain(QString id, std::optional<QString> npPassword);
    bool primaryJsonExists(const QString& id) const;
    QCoro::Task<std::optional<QString>> encryptPrimaryJsonContent(QString id, nlohmann::ordered_json json);
    QCoro::Task<std::optional<nlohmann::ordered_json>> decryptPrimaryJsonContent(QString id, QString envelope);
    QCoro::Task<std::optional<nlohmann::ordered_json>> decryptPrimaryJsonFile(QString id, QString filePath);
    QCoro::Task<QString> encryptDraftPayloadWithNoteDek(QString payload, QString id);
    QCoro::Task<QByteArray> encryptDraftBytesWithNoteDek(QByteArray utf8, QString id);
    QCoro::Task<QString> decryptDraftPayloadWithNoteDek(QString id, QString envelope, std::optional<QString> npPassword);

    // ---- note passwords (vault_note_passwords.cpp) ----
    // The vault must be unlocked already; replaces any earlier note password.
    QCoro::Task<void> setNotePassword(QString id, QString newPassword, std::optional<QString> hint);
    QCoro::Task<void> clearNotePassword(QString id);
    // A locked note's current password must open its wrap; a note without one passes.
    QCoro::Task<void> verifyNotePassword(QString id, std::optional<QString> currentPassword);
    QCoro::Task<bool> hasNotePassword(QString id);
    bool noteHasNp(const QString& id) const;
    std::optional<QString> getNpHint(const QString& id) const;
    QCoro::Task<bool> hasMkWrap(QString id);
    bool noteHasMkWrap(const QString& id) const;

    // ---- the note's key ----
    SecretKey noteKeyByMk(const IndexRecord& record) const;
    // The note's key for its drafts and history; throws when locked or the record lacks its wrap.
    QCoro::Task<SecretKey> draftKeyOf(QString id);
    // The note key under the note password; NP_BAD_PASSWORD for a wrong one, and
    // iteration counts outside the bounds are refused before anything is derived.
    QCoro::Task<SecretKey> unwrapWithNotePassword(nlohmann::ordered_json np, QString password);

private:
    QCoro::Task<SecretKey> noteKeyForReading(RecordPtr record, std::optional<QString> npPassword,
                                             std::optional<QString> npKeyB64, bool countHasNpFlag);
    static SecretKey unwrapOrBadPassword(const SecretKey& kek, const Wrapped& wrapped);
    SecretKey noteKeyOrNull(const QString& id) const;
    QCoro::Task<nlohmann::ordered_json> readPrimaryJsonFromPath(QString id, QString path,
                                                                std::optional<QString> npKeyB64,
                                                                std::optional<QString> npPassword);

    VaultContext* _ctx;
    VaultIndexStore* _index;
};

} // namespace zn
