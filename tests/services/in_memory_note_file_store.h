#pragma once
#include "utils/completion.h"
#include "services/notes/note_file_store.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <vector>

namespace zn::test {

// A note store in memory for tests. Its "encryption" is a tagged base64 wrapping keyed by a
// per-note key name: enough to tell keys apart, not a cipher.
class InMemoryNoteFileStore : public NoteFileStore {
public:
    struct Write {
        QString noteId;
        nlohmann::ordered_json document;
        std::optional<NoteIndexFields> fields;
        bool silent;
    };

    bool unlocked = true;
    bool failWrites = false;
    CompletionPtr gate; // when set, file and index writes wait for it before they land
    QHash<QString, QString> files;          // note id → envelope text
    QHash<QString, QString> noteKeys;       // note id → key name (a record exists)
    QSet<QString> notePasswords;
    QHash<QString, NoteIndexFields> index;
    std::vector<Write> writes;

    QString keyOf(const QString& id) const { return noteKeys.value(id, QStringLiteral("k-") + id); }
    QString seal(const QString& id, const QString& text) const
    {
        return QStringLiteral("mem:") + keyOf(id) + u':' + QString::fromLatin1(text.toUtf8().toBase64());
    }
    std::optional<QString> open(const QString& id, const QString& envelope) const
    {
        const QString prefix = QStringLiteral("mem:") + keyOf(id) + u':';
        if (!envelope.startsWith(prefix))
            return std::nullopt;
        return QString::fromUtf8(QByteArray::fromBase64(envelope.mid(prefix.size()).toLatin1()));
    }
    // What sync does: the file is replaced from outside; returns the previous bytes.
    QByteArray replaceFromOutside(const QString& id, const nlohmann::ordered_json& doc)
    {
        const QByteArray previous = files.value(id).toUtf8();
        files.insert(id, seal(id, QString::fromStdString(doc.dump())));
        return previous;
    }
    std::optional<nlohmann::ordered_json> stored(const QString& id) const
    {
        if (!files.contains(id))
            return std::nullopt;
        return nlohmann::ordered_json::parse(open(id, files.value(id))->toStdString());
    }

    bool isUnlocked() const override { return unlocked; }
    QCoro::Task<std::optional<nlohmann::ordered_json>> readPrimaryJson(QString noteId,
                                                                       std::optional<QString>) override
    {
        if (!unlocked)
            throw NoteStoreError("Vault not unlocked");
        co_return stored(noteId);
    }
    QCoro::Task<void> writePrimaryJson(QString noteId, nlohmann::ordered_json document,
                                       QString preEncodedJson, std::optional<NoteIndexFields> fields,
                                       bool silent) override
    {
        if (gate) {
            CompletionPtr g = gate;
            co_await g->wait();
        }
        if (!unlocked)
            throw NoteStoreError("Vault not unlocked: write prohibited");
        if (failWrites)
            throw NoteStoreError("disk full");
        files.insert(noteId, seal(noteId, preEncodedJson));
        writes.push_back({noteId, document, fields, silent});
        if (fields)
            index.insert(noteId, *fields);
        notifyPrimaryJsonWritten(noteId);
    }
    bool primaryJsonExists(const QString& noteId) const override { return files.contains(noteId); }
    QCoro::Task<std::optional<nlohmann::ordered_json>> decryptPrimaryJsonContent(QString noteId,
                                                                                 QString envelope) override
    {
        auto text = open(noteId, envelope);
        if (!unlocked || !text)
            co_return std::nullopt;
        co_return nlohmann::ordered_json::parse(text->toStdString());
    }
    QCoro::Task<std::optional<nlohmann::ordered_json>> decryptPrimaryJsonFile(QString noteId,
                                                                              QString path) override
    {
        QFile f(path);
        if (!unlocked || !f.open(QIODevice::ReadOnly))
            co_return std::nullopt;
        co_return co_await decryptPrimaryJsonContent(noteId, QString::fromUtf8(f.readAll()));
    }
    QCoro::Task<std::optional<QString>> encryptPrimaryJsonContent(QString noteId,
                                                                  nlohmann::ordered_json doc) override
    {
        if (!unlocked)
            co_return std::nullopt;
        co_return seal(noteId, QString::fromStdString(doc.dump()));
    }
    QCoro::Task<bool> hasNotePassword(QString noteId) override { co_return notePasswords.contains(noteId); }
    QCoro::Task<bool> hasIndexRecord(QString noteId) override { co_return noteKeys.contains(noteId); }
    bool hasMkWrap(const QString& noteId) const override { return noteKeys.contains(noteId); }
    QCoro::Task<QString> encryptDraftPayloadWithNoteDek(QString text, QString noteId) override
    {
        if (!unlocked)
            throw NoteStoreError("Vault not unlocked: write prohibited");
        co_return seal(noteId, text);
    }
    QCoro::Task<QString> decryptDraftPayloadWithNoteDek(QString noteId, QString envelope,
                                                        std::optional<QString>) override
    {
        auto text = open(noteId, envelope);
        if (!unlocked || !text)
            throw NoteStoreError("decrypt failed");
        co_return *text;
    }
    QCoro::Task<void> updateIndexMeta(QString noteId, NoteIndexFields fields) override
    {
        if (gate) {
            CompletionPtr g = gate;
            co_await g->wait();
        }
        index.insert(noteId, fields);
    }
    QCoro::Task<QStringList> listAttachmentNames(QString) override { co_return QStringList{"a.png", "b.pdf"}; }
    QCoro::Task<QString> saveAttachment(QByteArray, QString noteId, QString name) override
    {
        co_return noteId + u'/' + name;
    }
};

} // namespace zn::test
