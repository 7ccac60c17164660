#include "core/vault_keychain.h"

#include "core/in_memory_credential_store.h"
#include "core/vault_paths.h"
#include "support/test_support.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <exception>
#include <gtest/gtest.h>

using namespace zn;

namespace {

// test::runTask never returns when the task throws; this runs it and rethrows instead.
template <typename T>
QCoro::Task<std::pair<std::optional<T>, std::exception_ptr>> captureOutcome(QCoro::Task<T> task)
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

inline QCoro::Task<VoidOutcome> captureOutcome(QCoro::Task<void> task)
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
    auto outcome = zn::test::runTask(captureOutcome(std::move(task)));
    if (outcome.second)
        std::rethrow_exception(outcome.second);
    return std::move(*outcome.first);
}

inline void run(QCoro::Task<void>&& task)
{
    if (std::exception_ptr error = zn::test::runTask(captureOutcome(std::move(task))).error)
        std::rethrow_exception(error);
}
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
    run(keychain.savePassword(vault(), QStringLiteral("pw")));
    EXPECT_EQ(run(keychain.readPassword(vault())), std::optional<QString>(QStringLiteral("pw")));
    EXPECT_FALSE(run(keychain.readPasswordIfFingerprintMatches(vault(), QStringLiteral("fp"))));
    EXPECT_FALSE(run(keychain.readPasswordIfFingerprintMatches(vault(), QString())));

    run(keychain.savePasswordWithFingerprint(vault(), QStringLiteral("fp1"), QStringLiteral("pw2")));
    EXPECT_EQ(run(keychain.readPasswordIfFingerprintMatches(vault(), QStringLiteral("fp1"))),
              std::optional<QString>(QStringLiteral("pw2")));
    EXPECT_FALSE(run(keychain.readPasswordIfFingerprintMatches(vault(), QStringLiteral("fp2"))));
    // Another spelling of the same folder shares the entry.
    EXPECT_EQ(run(keychain.readPassword(vault() + QStringLiteral("/sub/.."))),
              std::optional<QString>(QStringLiteral("pw2")));

    run(keychain.savePasswordWithFingerprint(vault(), QStringLiteral("fp1"), QString()));
    EXPECT_FALSE(run(keychain.readPasswordIfFingerprintMatches(vault(), QStringLiteral("fp1"))));
    run(keychain.deletePassword(vault()));
    EXPECT_FALSE(run(keychain.readPassword(vault())));
}

TEST_F(VaultKeychainTest, LegacyEntriesMoveToTheCurrentKey)
{
    const QString path = QStringLiteral("/tmp/zn-keychain-test-vault");
    const QString old = legacyKey(QStringLiteral("/private/tmp/zn-keychain-test-vault"));
    run(store.write(old, QStringLiteral(R"({"value":"legacy","n":1})")));
    EXPECT_FALSE(run(keychain.readPasswordIfFingerprintMatches(path, QStringLiteral("fp"))));
    EXPECT_FALSE(store.snapshot().contains(old));
    EXPECT_EQ(store.snapshot().value(VaultKeychain::keyFor(path)), QStringLiteral(R"({"value":"legacy"})"));
    EXPECT_EQ(run(keychain.readPassword(path)), std::optional<QString>(QStringLiteral("legacy")));

    // A value that is not JSON counts as no entry and stays.
    run(store.write(VaultKeychain::keyFor(path), QStringLiteral("garbage")));
    EXPECT_FALSE(run(keychain.readPassword(path)));
    EXPECT_EQ(store.snapshot().value(VaultKeychain::keyFor(path)), QStringLiteral("garbage"));
}

TEST_F(VaultKeychainTest, MasterKeyFingerprintsAndStoreFailures)
{
    run(keychain.saveMkFingerprint(QStringLiteral("vid"), QStringLiteral("abc")));
    EXPECT_EQ(store.snapshot().value(QStringLiteral("mk_fp_vid")), QStringLiteral("abc"));
    EXPECT_EQ(run(keychain.readMkFingerprint(QStringLiteral("vid"))), std::optional<QString>(QStringLiteral("abc")));

    store.setUnavailable(true);
    EXPECT_FALSE(run(keychain.readMkFingerprint(QStringLiteral("vid"))));
    EXPECT_NO_THROW(run(keychain.deleteMkFingerprint(QStringLiteral("vid"))));
    EXPECT_THROW(run(keychain.saveMkFingerprint(QStringLiteral("vid"), QStringLiteral("x"))), KeychainError);
    EXPECT_THROW(run(keychain.readPassword(vault())), KeychainError);
    store.setUnavailable(false);
    run(keychain.deleteMkFingerprint(QStringLiteral("vid")));
    EXPECT_FALSE(run(keychain.readMkFingerprint(QStringLiteral("vid"))));
}
