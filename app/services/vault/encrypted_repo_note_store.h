#pragma once
#include "services/notes/note_file_store.h"

#include <memory>

namespace zn {

class EncryptedRepo;
struct IndexRecord;

// The note service's view of the open vault: each call goes to the same-named operation
// of EncryptedRepo, and the repository's errors come back as NoteStoreError with the
// repository's message. While it lives, it hears every primary JSON write the repository
// makes (whoever asked for it) and passes it on to the note service's listener.
// The repository must outlive the store. UI thread only.
class EncryptedRepoNoteStore : public NoteFileStore {
public:
    explicit EncryptedRepoNoteStore(EncryptedRepo& repo);
    ~EncryptedRepoNoteStore() override;
    EncryptedRepoNoteStore(const EncryptedRepoNoteStore&) = delete;
    EncryptedRepoNoteStore& operator=(const EncryptedRepoNoteStore&) = delete;

    // Copies the set fields into the record; a set updatedMs stamps it.
    static void applyIndexFields(const NoteIndexFields& fields, IndexRecord& record);

    bool isUnlocked() const override;
    QCoro::Task<std::optional<nlohmann::ordered_json>> readPrimaryJson(QString noteId,
                                                                       std::optional<QString> npPassword) override;
    QCoro::Task<void> writePrimaryJson(QString noteId, nlohmann::ordered_json document,
                                       QString preEncodedJson, std::optional<NoteIndexFields> indexFields,
                                       bool silent) override;
    bool primaryJsonExists(const QString& noteId) const override;
    QCoro::Task<std::optional<nlohmann::ordered_json>> decryptPrimaryJsonContent(QString noteId,
                                                                                 QString envelopeText) override;
    QCoro::Task<std::optional<nlohmann::ordered_json>> decryptPrimaryJsonFile(QString noteId,
                                                                              QString filePath) override;
    QCoro::Task<std::optional<QString>> encryptPrimaryJsonContent(QString noteId,
                                                                  nlohmann::ordered_json document) override;
    QCoro::Task<bool> hasNotePassword(QString noteId) override;
    QCoro::Task<bool> hasIndexRecord(QString noteId) override;
    bool hasMkWrap(const QString& noteId) const override;
    QCoro::Task<QString> encryptDraftPayloadWithNoteDek(QString text, QString noteId) override;
    QCoro::Task<QByteArray> encryptDraftBytesWithNoteDek(QByteArray utf8, QString noteId) override;
    QCoro::Task<QString> decryptDraftPayloadWithNoteDek(QString noteId, QString envelope,
                                                        std::optional<QString> npPassword) override;
    QCoro::Task<void> updateIndexMeta(QString noteId, NoteIndexFields fields) override;
    QCoro::Task<QStringList> listAttachmentNames(QString noteId) override;
    QCoro::Task<QString> saveAttachment(QByteArray bytes, QString noteId, QString name) override;

private:
    EncryptedRepo& _repo;
    std::shared_ptr<int> _alive; // the repository's listener holds it weakly
};

} // namespace zn
