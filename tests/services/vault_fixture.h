#pragma once
// An unlocked vault in a temporary folder, with helpers to run repository tasks and to
// read the error code they fail with.
#include "core/in_memory_credential_store.h"
#include "services/vault/vault_keychain.h"
#include "services/vault/encrypted_repo.h"
#include "services/vault/file_service.h"
#include "support/test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zn::test {

// Runs a task to its end; its failure reaches the caller.
template <typename T>
T must(QCoro::Task<T>&& task) { return runTask(std::move(task)); }

// The code of the VaultError a call fails with (its message when it has no code).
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

inline QString messageOf(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const VaultError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("<no error>");
}

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void putFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// Every file and folder under root, files with their content.
inline QMap<QString, QByteArray> treeOf(const QString& root)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.insert(QDir(root).relativeFilePath(path), QFileInfo(path).isDir() ? QByteArray("<dir>") : fileBytes(path));
    }
    return out;
}

// A new vault's key file at the lowest accepted iteration count: cheap derivations.
inline void putCheapKeyFile(const QString& root)
{
    MkKdfParams p = MkKdfParams::newDefault();
    p.iter = VaultCrypto::kMinIterations;
    putFile(root + QStringLiteral("/mk.json"), QByteArray::fromStdString(p.toJson().dump()));
}

class VaultFixture : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    InMemoryCredentialStore store;
    VaultKeychain keychain{&store};
    FileService files;
    QStringList writtenPaths;
    QString password = QStringLiteral("vault pw");
    std::unique_ptr<EncryptedRepo> repo;

    QString root() const { return tmp.path() + QStringLiteral("/vault"); }
    QString at(const QString& rel) const { return root() + QLatin1Char('/') + rel; }

    void SetUp() override
    {
        putCheapKeyFile(root());
        repo = openRepo();
    }

    std::unique_ptr<EncryptedRepo> openRepo(std::optional<QString> answer = std::nullopt)
    {
        EncryptedRepo::Options options;
        options.keychain = &keychain;
        auto r = std::make_unique<EncryptedRepo>(
            [this, answer](const QString&) -> QCoro::Task<std::optional<QString>> {
                co_return answer ? answer : std::optional<QString>(password);
            },
            [this](QString path, QString text) {
                writtenPaths.append(QDir(root()).relativeFilePath(path));
                return files.writeAtomic(path, text);
            },
            options);
        must(r->init(root()));
        return r;
    }

    int indexWrites() const { return int(writtenPaths.count(QStringLiteral("index.json.enc"))); }

    // A note with a primary file holding one paragraph of the given text.
    QString noteWithText(const QString& text, const QString& title = QStringLiteral("T"))
    {
        auto record = must(repo->create(QStringLiteral("note"), {}, title));
        must(repo->writePrimaryJson(record->id, primaryWithText(record->id, text)));
        return record->id;
    }

    static nlohmann::ordered_json primaryWithText(const QString& id, const QString& text)
    {
        nlohmann::ordered_json j = nlohmann::ordered_json::object();
        j["format"] = "duzovu.primary";
        j["note_id"] = id.toStdString();
        j["doc"] = {{"root", {"b"}}, {"blocks", {{"b", {{"text", text.toStdString()}}}}}};
        return j;
    }
    static QString textOf(const std::optional<nlohmann::ordered_json>& j)
    {
        return j ? QString::fromStdString((*j)["doc"]["blocks"]["b"]["text"].get<std::string>()) : QStringLiteral("<none>");
    }
};

} // namespace zn::test
