#pragma once
#include "services/vault/vault_crypto.h"
#include "utils/async_mutex.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace zn {

// An encrypted tag file that exists but does not open with the vault key, or a write
// while no key is at hand.
class TagFileUndecryptable : public std::runtime_error {
public:
    explicit TagFileUndecryptable(const QString& name)
        : std::runtime_error("TagFileUndecryptable(" + name.toStdString() + ")"), _name(name)
    {
    }
    QString name() const { return _name; }

private:
    QString _name;
};

// A tag file that could not be written; the text says why.
class TagFileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The vault key, or nothing while the vault is locked.
using TagKeyProvider = std::function<std::optional<SecretKey>()>;

QString plaintextTagFileName(const QString& name); // name + ".json"
QString encryptedTagFileName(const QString& name); // name + ".json.enc"
bool looksLikeTagCipherText(const QString& text);

// The tag data files of one vault folder: graph, styles, inference cache, suggestions,
// usage and domains. Every one is kept encrypted with the vault key in the deterministic
// envelope (an unchanged file is rewritten byte for byte the same), written atomically,
// one write at a time per path. A plain form left by an older vault is read once, noted
// for migration, and deleted after the encrypted form has been written.
// Held through a shared pointer, so a write in flight outlives its owner. UI thread.
class TagFileStore {
public:
    static const QStringList& logicalNames();

    TagFileStore(QString vaultDir, TagKeyProvider keyProvider);

    QString vaultDir() const { return _dir; }
    // The key, or nothing (a failing provider counts as no key).
    std::optional<SecretKey> key() const;
    // Names whose plain form was read since the last takeMigrated().
    QStringList takeMigrated();
    QStringList migratedNames() const { return QStringList(_migrated.begin(), _migrated.end()); }

    // The file's text; nothing when neither form exists. Throws TagFileUndecryptable for an
    // encrypted file that does not open, and TagFileWriteError-free I/O errors as runtime_error.
    static QCoro::Task<std::optional<QString>> read(std::shared_ptr<TagFileStore> store, QString name);
    // Throws TagFileUndecryptable without a key and TagFileWriteError when the write fails.
    static QCoro::Task<void> write(std::shared_ptr<TagFileStore> store, QString name, QString text);
    // Deletes a file in the vault folder, through the same per-path queue; best effort.
    static QCoro::Task<void> remove(std::shared_ptr<TagFileStore> store, QString fileName);

private:
    QString _dir;
    TagKeyProvider _keyProvider;
    QSet<QString> _migrated;
    KeyedAsyncMutex _locks;
};

} // namespace zn
