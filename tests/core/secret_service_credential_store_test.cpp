#include "core/secret_service_credential_store.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QUuid>

using namespace zn;
using Status = CredentialStore::Status;

TEST(SecretServiceCredentialStore, UnreachableServiceAnswersUnavailableWithReason)
{
    SecretServiceCredentialStore store([](QString* reason) {
        *reason = QStringLiteral("no keyring here");
        return false;
    });
    const auto r = test::runTask(store.read(QStringLiteral("k")));
    EXPECT_EQ(r.status, Status::unavailable);
    EXPECT_EQ(r.message, QStringLiteral("no keyring here"));
    EXPECT_EQ(test::runTask(store.write(QStringLiteral("k"), QStringLiteral("secret"))), Status::unavailable);
    EXPECT_EQ(store.lastMessage(), QStringLiteral("no keyring here"));
    EXPECT_EQ(test::runTask(store.remove(QStringLiteral("k"))), Status::unavailable);
}

TEST(SecretServiceCredentialStore, ProcessDefaultIsTheSecretServiceStore)
{
    EXPECT_NE(dynamic_cast<SecretServiceCredentialStore*>(&CredentialStore::instance()), nullptr);
}

// Runs against the real keyring that scripts/with-keyring starts for the test run.
TEST(SecretServiceCredentialStore, RealKeyringWriteReadRemove)
{
    if (qEnvironmentVariableIsEmpty("ZN_SECRET_SERVICE"))
        GTEST_SKIP() << "no private keyring session (run through scripts/test)";
    SecretServiceCredentialStore store;
    ASSERT_TRUE(SecretServiceCredentialStore::sessionBusHasSecretService(nullptr));
    const QString key = QStringLiteral("zn-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString secret = QStringLiteral("p@ss wörd 密码 ") + QUuid::createUuid().toString();

    EXPECT_EQ(test::runTask(store.read(key)).status, Status::notFound);
    ASSERT_EQ(test::runTask(store.write(key, secret)), Status::ok) << store.lastMessage().toStdString();
    auto r = test::runTask(store.read(key));
    ASSERT_EQ(r.status, Status::ok) << r.message.toStdString();
    EXPECT_EQ(r.value, secret);

    ASSERT_EQ(test::runTask(store.write(key, QStringLiteral("replaced"))), Status::ok);
    EXPECT_EQ(test::runTask(store.read(key)).value, QStringLiteral("replaced"));

    EXPECT_EQ(test::runTask(store.remove(key)), Status::ok);
    EXPECT_EQ(test::runTask(store.read(key)).status, Status::notFound);
}
