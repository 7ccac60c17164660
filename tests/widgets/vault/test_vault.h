#pragma once
// A real encrypted vault in a temporary folder, holding one note so a password can be
// proved against it; created with the cheapest key derivation the repository accepts.
#include "services/vault_fixture.h"

namespace zn::test {

inline QCoro::Task<std::optional<QString>> answerWith(QString password)
{
    co_return password;
}

inline void makeVault(const QString& root, const QString& password)
{
    putCheapKeyFile(root);
    InMemoryCredentialStore store;
    VaultKeychain keychain(&store);
    FileService files;
    EncryptedRepo::Options options;
    options.keychain = &keychain;
    options.registerAsGlobalNow = false;
    EncryptedRepo repo(
        [password](const QString&) { return answerWith(password); },
        [&files](QString path, QString text) { return files.writeAtomic(path, text); }, options);
    runTask(repo.init(root));
    runTask(repo.create(QStringLiteral("note"), {}, QStringLiteral("First")));
}

} // namespace zn::test
