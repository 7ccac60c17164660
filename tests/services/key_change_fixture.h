#pragma once
// A vault in a temporary folder for the key-change, hygiene and migration tests: opened
// with cheap key derivations, notes made straight from the crypto primitives, and the
// helpers to run repository tasks and read the error code they fail with.
#include "core/in_memory_credential_store.h"
#include "core/vault_keychain.h"
#include "services/encrypted_repo.h"
#include "services/file_service.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <exception>
#include <gtest/gtest.h>

namespace zn::test::keys {

template <typename T>
QCoro::Task<std::pair<std::optional<T>, std::exception_ptr>> capture(QCoro::Task<T> task)
{
    try {
        T value = co_await task;
        co_return std::make_pair(std::optional<T>(std::move(value)), std::exception_ptr());
    } catch (...) {
        co_return std::make_pair(std::optional<T>(), std::current_exception());
    }
}

struct VoidOutcome {
    std::exception_ptr error;
};

inline QCoro::Task<VoidOutcome> captureVoid(QCoro::Task<void> task)
{
    try {
        co_await task;
    } catch (...) {
        co_return VoidOutcome{std::current_exception()};
    }
    co_return VoidOutcome{};
}

template <typename T>
T run(QCoro::Task<T>&& task)
{
    auto outcome = runTask(capture(std::move(task)));
    if (outcome.second)
        std::rethrow_exception(outcome.second);
    return std::move(*outcome.first);
}

inline void run(QCoro::Task<void>&& task)
{
    if (std::exception_ptr error = runTask(captureVoid(std::move(task))).error)
        std::rethrow_exception(error);
}

// The code of the VaultError the call fails with (its message when it has none).
inline QString failureOf(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const VaultError& e) {
        return e.code().isEmpty() ? e.message() : e.code();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("<no error>");
}

inline QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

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
        if (QFileInfo::exists(root + QStringLiteral("/mk.json")))
            return;
        MkKdfParams p = MkKdfParams::newDefault();
        p.iter = kCheapIterations;
        put(root + QStringLiteral("/mk.json"), QByteArray::fromStdString(p.toJson().dump()));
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
