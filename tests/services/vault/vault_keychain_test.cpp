#include "services/vault/vault_keychain.h"

#include "core/in_memory_credential_store.h"
#include "services/vault/vault_paths.h"
#include "support/test_support.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zn;
using zn::test::runTask;

namespace {

QString legacyKey(const QString& spelling)
{
    return QStringLiteral("vault_pwd_")
           + QString::fromLatin1(QCryptographicHash::hash(spelling.toUtf8(), QCryptographicHash::Sha256).toHex());
}
} // namespace

class VaultKeychainTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    InMemoryCredentialStore store;
    VaultKeychain keychain{&store};
    QString vault() const { return tmp.path() + QStringLiteral("/Vault"); }
};

TEST_F(VaultKeychainTest, FingerprintCheckedReadHandsOutOnlyMatchingPasswords)
{
    runTask(keychain.savePassword(vault(), QStringLiteral("pw")));
    EXPECT_EQ(runTask(keychain.readPassword(vault())), std::optional<QString>(QStringLiteral("pw")));
    EXPECT_FALSE(runTask(keychain.readPasswordIfFingerprintMatches(vault(), QStringLiteral("fp"))));
    EXPECT_FALSE(runTask(keychain.readPasswordIfFingerprintMatches(vault(), QString())));

    runTask(keychain.savePasswordWithFingerprint(vault(), QStringLiteral("fp1"), QStringLiteral("pw2")));
    EXPECT_EQ(runTask(keychain.readPasswordIfFingerprintMatches(vault(), QStringLiteral("fp1"))),
              std::optional<QString>(QStringLiteral("pw2")));
    EXPECT_FALSE(runTask(keychain.readPasswordIfFingerprintMatches(vault(), QStringLiteral("fp2"))));
    // Another spelling of the same folder shares the entry.
    EXPECT_EQ(runTask(keychain.readPassword(vault() + QStringLiteral("/sub/.."))),
              std::optional<QString>(QStringLiteral("pw2")));

    runTask(keychain.savePasswordWithFingerprint(vault(), QStringLiteral("fp1"), QString()));
    EXPECT_FALSE(runTask(keychain.readPasswordIfFingerprintMatches(vault(), QStringLiteral("fp1"))));
    runTask(keychain.deletePassword(vault()));
    EXPECT_FALSE(runTask(keychain.readPassword(vault())));
}

TEST_F(VaultKeychainTest, LegacyEntriesMoveToTheCurrentKey)
{
    const QString path = QStringLiteral("/tmp/zn-keychain-test-vault");
    const QString old = legacyKey(QStringLiteral("/private/tmp/zn-keychain-test-vault"));
    runTask(store.write(old, QStringLiteral(R"({"value":"legacy","n":1})")));
    EXPECT_FALSE(runTask(keychain.readPasswordIfFingerprintMatches(path, QStringLiteral("fp"))));
    EXPECT_FALSE(store.snapshot().contains(old));
    EXPECT_EQ(store.snapshot().value(VaultKeychain::keyFor(path)), QStringLiteral(R"({"value":"legacy"})"));
    EXPECT_EQ(runTask(keychain.readPassword(path)), std::optional<QString>(QStringLiteral("legacy")));

    // A value that is not JSON counts as no entry and stays.
    runTask(store.write(VaultKeychain::keyFor(path), QStringLiteral("garbage")));
    EXPECT_FALSE(runTask(keychain.readPassword(path)));
    EXPECT_EQ(store.snapshot().value(VaultKeychain::keyFor(path)), QStringLiteral("garbage"));
}

TEST_F(VaultKeychainTest, MasterKeyFingerprintsAndStoreFailures)
{
    runTask(keychain.saveMkFingerprint(QStringLiteral("vid"), QStringLiteral("abc")));
    EXPECT_EQ(store.snapshot().value(QStringLiteral("mk_fp_vid")), QStringLiteral("abc"));
    EXPECT_EQ(runTask(keychain.readMkFingerprint(QStringLiteral("vid"))), std::optional<QString>(QStringLiteral("abc")));

    store.setUnavailable(true);
    EXPECT_FALSE(runTask(keychain.readMkFingerprint(QStringLiteral("vid"))));
    EXPECT_NO_THROW(runTask(keychain.deleteMkFingerprint(QStringLiteral("vid"))));
    EXPECT_THROW(runTask(keychain.saveMkFingerprint(QStringLiteral("vid"), QStringLiteral("x"))), KeychainError);
    EXPECT_THROW(runTask(keychain.readPassword(vault())), KeychainError);
    store.setUnavailable(false);
    runTask(keychain.deleteMkFingerprint(QStringLiteral("vid")));
    EXPECT_FALSE(runTask(keychain.readMkFingerprint(QStringLiteral("vid"))));
}
