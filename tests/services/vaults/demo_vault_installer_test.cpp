#include "services/vaults/demo_vault_installer.h"
#include "services/vault_fixture.h"

using namespace zn;
using namespace zn::test;

namespace {

class DemoVaultInstallerTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    InMemoryCredentialStore store;
    VaultKeychain keychain{&store};

    DemoVaultInstaller::Options options()
    {
        DemoVaultInstaller::Options o;
        o.keychain = &keychain;
        o.kdfIterations = VaultCrypto::kMinIterations;
        return o;
    }
    std::optional<QString> install(bool overwrite, const QString& password = QStringLiteral("mine"))
    {
        return must(DemoVaultInstaller::install(QStringLiteral("Zindle Examples"), overwrite, tmp.path(), password, options()));
    }
    QString folder() const { return tmp.path() + QStringLiteral("/Zindle Examples"); }
};

TEST_F(DemoVaultInstallerTest, DescriptionParsing)
{
    using M = DemoVaultMeta;
    EXPECT_EQ(M::tryParse(QStringLiteral(R"({"lang":"en","note_count":12.7})")), (M{QStringLiteral("en"), QStringLiteral("unknown"), 12}));
    EXPECT_EQ(M::tryParse(QStringLiteral(R"({"lang":"zh","bundle_version":"3"})")), (M{QStringLiteral("zh"), QStringLiteral("3"), 0}));
    for (const char* bad : {R"({"lang":""})", R"({"note_count":1})", R"({"lang":"en","note_count":"1"})",
                            R"({"lang":"en","bundle_version":2})", R"(["lang"])", "not json"})
        EXPECT_EQ(M::tryParse(QString::fromUtf8(bad)), std::nullopt) << bad;
    EXPECT_TRUE(DemoVaultInstaller::isAvailable());
}

TEST_F(DemoVaultInstallerTest, InstallsAVaultUnderTheUsersPasswordAndReusesIt)
{
    ASSERT_EQ(install(false), folder());
    EXPECT_TRUE(DemoVaultInstaller::isInstalledDemo(folder()));
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("/.builtin_demo.partial")));
    EXPECT_EQ(fileBytes(folder() + QStringLiteral("/.builtin_demo")), QByteArray(R"({"lang":"en","bundle_version":"1","note_count":4})"));
    EXPECT_TRUE(must(EncryptedRepo::verifyPasswordForVault(folder(), QStringLiteral("mine"))));
    EXPECT_FALSE(must(EncryptedRepo::verifyPasswordForVault(folder(), QStringLiteral("wrong"))));

    putFile(folder() + QStringLiteral("/mine.txt"), "user data");
    const auto before = treeOf(folder());
    EXPECT_EQ(install(false, QStringLiteral("other")), folder());
    EXPECT_EQ(treeOf(folder()), before);

    EXPECT_EQ(install(true, QStringLiteral("other")), folder());
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("/mine.txt")));
    EXPECT_TRUE(must(EncryptedRepo::verifyPasswordForVault(folder(), QStringLiteral("other"))));
}

TEST_F(DemoVaultInstallerTest, NeverDeletesAFolderItDidNotMake)
{
    putFile(folder() + QStringLiteral("/notes/precious.md"), "mine");
    const auto before = treeOf(folder());
    for (bool overwrite : {false, true}) {
        EXPECT_EQ(failureOf([&] { install(overwrite); }), QStringLiteral("not_demo_folder"));
        EXPECT_EQ(treeOf(folder()), before);
    }

    // What an interrupted install left (its partial marker, no key file) is replaced.
    const QString other = tmp.path() + QStringLiteral("/Interrupted");
    putFile(other + QStringLiteral("/.builtin_demo.partial"), "{}");
    putFile(other + QStringLiteral("/notes/half.json.enc"), "x");
    EXPECT_EQ(must(DemoVaultInstaller::install(QStringLiteral("Interrupted"), false, tmp.path(), QStringLiteral("pw"), options())), other);
    EXPECT_FALSE(QFileInfo::exists(other + QStringLiteral("/notes/half.json.enc")));
    EXPECT_TRUE(DemoVaultInstaller::isInstalledDemo(other));

    EXPECT_EQ(failureOf([&] { must(DemoVaultInstaller::install(QStringLiteral(".."), true, folder(), QStringLiteral("pw"), options())); }),
              QStringLiteral("Invalid example folder name"));
}

} // namespace
