#pragma once
#include "services/vault/index_record.h"
#include "services/vault/vault_crypto.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <functional>
#include <stdexcept>

namespace zn {

class EncryptedRepo;

enum class PackageImportError { missingIndex, noEntries, invalidStructure, blobIntegrity };

// A package that can not be imported; nothing in the vault changed.
class PackageImportException : public std::runtime_error {
public:
    PackageImportException(PackageImportError error, const QString& message);
    PackageImportError error() const { return _error; }
    QString message() const { return _message; }
    // "PackageImportException(PackageImportError.<name>): <message>"
    QString text() const;

private:
    PackageImportError _error;
    QString _message;
};

class PackageVersionTooNewException : public std::runtime_error {
public:
    static constexpr int kSupported = 3;
    explicit PackageVersionTooNewException(qint64 version);
    qint64 version() const { return _version; }

private:
    qint64 _version;
};

struct NotesPackageImportResult {
    int importedCount = 0;
    int skippedCount = 0;
    QStringList importedIds; // new note ids, in package order
    bool operator==(const NotesPackageImportResult&) const = default;
};

// Bounds of what a package may make the importer read.
struct PackageImportLimits {
    qint64 maxEntries = 20000;
    qint64 maxEntryBytes = 1073741824LL;
    qint64 maxTotalBytes = 4294967296LL;
};

// The importer's view of the open repository.
class EncryptedRepoImportOps {
public:
    // Null: the global repository (EncryptedRepo::to()), looked up at each call.
    explicit EncryptedRepoImportOps(EncryptedRepo* repo = nullptr) : _repo(repo) {}
    EncryptedRepo& repo() const;
    SecretKey masterKey() const; // null while locked
    QString vaultRootPath() const;
    QCoro::Task<void> saveIndex() const;

private:
    EncryptedRepo* _repo;
};

// Imports a note package (.kxn, a ZIP of notes, attachments and decoration images)
// under fresh note ids and keys. The archive is read entry by entry with real byte
// counts against the limits; names are checked before any byte is read. Entries are
// streamed one at a time, encrypted, into a staging folder inside the vault's temp
// folder, so memory stays bounded by one entry, not by the package. Only a package
// that passed every check is committed: the staged files are renamed into place, the
// decoration images stored, the records added and the index saved; a failing commit
// takes the moved files and the new records back. The staging folder is always removed.
// Archive work runs on a worker; the commit on the caller's (UI) thread.
class NotesPackageImportEngine {
public:
    struct Options {
        PackageImportLimits limits;
        // Whether a schema-2 primary JSON is acceptable (subsystem of note formats).
        // Default: meta and doc present. Called on a worker.
        std::function<bool(const nlohmann::ordered_json&)> isValidV2;
        std::function<qint64()> nowMs; // default: the system clock
    };
    // The UUID generator is called on a worker thread; it must be thread-safe.
    NotesPackageImportEngine(EncryptedRepoImportOps ops, std::function<QString()> newUuid = {});
    NotesPackageImportEngine(EncryptedRepoImportOps ops, std::function<QString()> newUuid, Options options);

    QCoro::Task<NotesPackageImportResult> importPackage(QByteArray bytes);
    // Reads the package from a file without loading it whole.
    QCoro::Task<NotesPackageImportResult> importPackageFile(QString path);

    static bool defaultIsValidV2(const nlohmann::ordered_json& primaryJson);

    // What the worker hands back to be committed.
    struct StagedFile {
        QString stagedPath;
        QString finalPath;
    };
    struct StagedNote {
        QString newId;
        StagedFile noteFile;
        QList<StagedFile> attachmentFiles;
        IndexRecord record;
    };
    struct Staged {
        QList<StagedNote> notes;
        QStringList decorationHashes; // archive order; files in the staging decorations folder
        QString decorationDir;        // in the staging folder
        SecretKey decorationKey;      // the staged decoration files are sealed under it
        int skipped = 0;
    };

private:
    struct Source {
        QByteArray bytes;
        QString path;
    };
    QCoro::Task<NotesPackageImportResult> _import(Source source);
    QCoro::Task<void> _commit(Staged staged, QString vaultRoot);
    void _rollback(const QList<StagedNote>& moved, const QString& vaultRoot);

    EncryptedRepoImportOps _ops;
    std::function<QString()> _newUuid;
    Options _options;
};

// Removes every "import-*" folder in the vault's temp folder (left by an import that was
// cut short). Runs at vault open, before any import. Never fails.
QCoro::Task<void> sweepStaleImportStaging(QString vaultRoot);

} // namespace zn
