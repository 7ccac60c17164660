#pragma once
// A vault in a temporary folder for the key-change, hygiene and migration tests: opened
// with cheap key derivations, notes made straight from the crypto primitives, and the
// helpers to run repository tasks and read the error code they fail with.
#include "vault_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

namespace zn::test::keys {

// The shared vault helpers under the names these tests use.
template <typename T>
T run(QCoro::Task<T>&& task) { return runTask(std::move(task)); }
using zn::test::failureOf;
inline QByteArray bytesOf(const QString& path) { return fileBytes(path); }
inline void put(const QString& path, const QByteArray& bytes) { putFile(path, bytes); }

constexpr qint64 kCheapIterations = VaultCrypto::kMinIterations;

// One open vault: a folder, a credential store, the atomic writer and the repository.
struct KeyVault {
    QString root;
    InMemoryCredentialStore store;
    VaultKeychain keychain{&store};
    FileService files;
    std::unique_ptr<EncryptedRepo> repo;

    explicit KeyVault(QString dir) : root(std::move(dir)) {}

    QString at(const QString& rel) const { return root + QLatin1Char('/') + rel; }

    // A new vault (cheap key file) when the folder has no key file yet.
    static void makeKeyFile(const QString& root)
    {
        if (!QFileInfo::exists(root + QStringLiteral("/mk.json")))
            putCheapKeyFile(root);
    }

    // Opens with the password; VaultError when it does not open.
    void open(const QString& password)
    {
        makeKeyFile(root);
        repo.reset();
        EncryptedRepo::Options options;
        options.keychain = &keychain;
        options.registerAsGlobalNow = false;
        options.newKeyIterations = kCheapIterations;
        auto r = std::make_unique<EncryptedRepo>(
            [password](const QString&) -> QCoro::Task<std::optional<QString>> {
                const QString given = password; // co_return of a capture may move it out
                co_return given;
            },
            [this](QString path, QString text) { return files.writeAtomic(path, text); }, options);
        run(r->init(root));
        repo = std::move(r);
    }

    bool opensWith(const QString& password)
    {
        try {
            open(password);
            return true;
        } catch (const VaultError&) {
            repo.reset();
            return false;
        }
    }

    // A note made the way the repository makes one: a note key wrapped under the master
    // key in the record, the note's text sealed under the note key.
    QString addNote(const QString& text, bool save = true)
    {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QByteArray raw = VaultCrypto::randBytes(32);
        const SecretKey dek(raw);
        IndexRecord record;
        record.id = id;
        record.title = QStringLiteral("title ") + text;
        record.wraps["mk"] = VaultCrypto::wrapDek(repo->masterKey(), dek).toJson();
        repo->insertIndexRecord(record);
        put(at(QStringLiteral("notes/") + id + QStringLiteral(".json.enc")),
            VaultCrypto::encryptTextWithDek(dek, text).toUtf8());
        if (save)
            run(repo->saveIndexPublic());
        return id;
    }

    // The note's text through its record's wrap under the current master key.
    QString readNote(const QString& id)
    {
        for (const auto& r : run(repo->list())) {
            if (r->id != id)
                continue;
            const SecretKey dek = VaultCrypto::unwrapDek(repo->masterKey(), Wrapped::fromJson(r->wraps["mk"]));
            return VaultCrypto::decryptTextWithDek(dek, QString::fromUtf8(bytesOf(at(QStringLiteral("notes/") + id
                                                                                      + QStringLiteral(".json.enc")))));
        }
        return QStringLiteral("<no record>");
    }

    QStringList keyguardFiles(const QString& pattern) const
    {
        return QDir(at(QStringLiteral(".keyguard"))).entryList({pattern}, QDir::Files | QDir::Hidden, QDir::Name);
    }
};

} // namespace zn::test::keys
