#pragma once
#include "utils/log_categories.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

namespace zn {

// A failure of the note store, with the repository's own message (shown or logged by callers).
class NoteStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The note-index fields a primary JSON write or a metadata save copies into the note's
// index record; unset fields are left as they are. `updatedMs` set stamps the record.
struct NoteIndexFields {
    std::optional<QString> title;
    std::optional<QStringList> aliases;
    std::optional<QStringList> tags;
    std::optional<bool> pinned;
    std::optional<bool> hidden;
    std::optional<QString> kind;
    std::optional<std::optional<qint64>> dueDateMs; // set to nothing clears the due date
    std::optional<bool> isDeck;
    std::optional<std::optional<QString>> origin;
    std::optional<qint64> updatedMs;
    bool operator==(const NoteIndexFields&) const = default;
};

// What the note service needs of the open vault's repository: the stored, encrypted primary
// JSON of each note, the note keys for drafts, the index fields, attachments. The repository
// owns paths, ids checks and cryptography; this interface only names the operations.
// Single-threaded: called on the UI event loop. Errors are NoteStoreError.
class NoteFileStore {
public:
    virtual ~NoteFileStore() = default;

    // The master key is loaded.
    virtual bool isUnlocked() const = 0;
    // Nothing when the note has no primary JSON file (neither in notes nor in the trash).
    virtual QCoro::Task<std::optional<nlohmann::ordered_json>> readPrimaryJson(
        QString noteId, std::optional<QString> npPassword) = 0;
    // Encrypts preEncodedJson with the note key and replaces the note's file atomically; with
    // index fields it also updates and saves the index record. Must call
    // notifyPrimaryJsonWritten(noteId) after the file is written.
    virtual QCoro::Task<void> writePrimaryJson(QString noteId, nlohmann::ordered_json document,
                                               QString preEncodedJson,
                                               std::optional<NoteIndexFields> indexFields, bool silent) = 0;
    virtual bool primaryJsonExists(const QString& noteId) const = 0;
    // Nothing when locked, no record/wrap, or the envelope does not decrypt to a JSON object.
    virtual QCoro::Task<std::optional<nlohmann::ordered_json>> decryptPrimaryJsonContent(
        QString noteId, QString envelopeText) = 0;
    virtual QCoro::Task<std::optional<nlohmann::ordered_json>> decryptPrimaryJsonFile(
        QString noteId, QString filePath) = 0;
    virtual QCoro::Task<std::optional<QString>> encryptPrimaryJsonContent(
        QString noteId, nlohmann::ordered_json document) = 0;
    // Throws when the index has no record.
    virtual QCoro::Task<bool> hasNotePassword(QString noteId) = 0;
    virtual QCoro::Task<bool> hasIndexRecord(QString noteId) = 0;
    virtual bool hasMkWrap(const QString& noteId) const = 0;
    // Draft payloads under the note key; both throw (locked vault, no wrap, bad password).
    virtual QCoro::Task<QString> encryptDraftPayloadWithNoteDek(QString text, QString noteId) = 0;
    virtual QCoro::Task<QString> decryptDraftPayloadWithNoteDek(QString noteId, QString envelope,
                                                                std::optional<QString> npPassword) = 0;
    // The same envelope for a payload already in UTF-8, answered as UTF-8 bytes, so a large
    // draft is never converted on the UI thread. The default goes through the text form.
    virtual QCoro::Task<QByteArray> encryptDraftBytesWithNoteDek(QByteArray utf8, QString noteId);
    // Does nothing when the index has no record for the id.
    virtual QCoro::Task<void> updateIndexMeta(QString noteId, NoteIndexFields fields) = 0;
    virtual QCoro::Task<QStringList> listAttachmentNames(QString noteId) = 0;
    // The reference under which the attachment is stored.
    virtual QCoro::Task<QString> saveAttachment(QByteArray bytes, QString noteId,
                                                QString name) = 0;

    // The note service listens for every primary JSON write, whoever made it.
    void setPrimaryJsonWrittenListener(std::function<void(const QString&)> listener)
    {
        _writtenListener = std::move(listener);
    }

protected:
    void notifyPrimaryJsonWritten(const QString& noteId)
    {
        if (_writtenListener) {
            try {
                _writtenListener(noteId);
            } catch (const std::exception& e) {
                // A listener's failure must not turn a completed write into a failed one.
                qCWarning(lcNotes) << "primary JSON write listener failed:" << e.what();
            }
        }
    }

private:
    std::function<void(const QString&)> _writtenListener;
};

} // namespace zn
