#include "services/vault/vault_paths.h"
#include "l10n/s.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace zn;

namespace {

struct VaultPathsTest : ::testing::Test {
    QTemporaryDir tmp;
    QString root; // the temporary folder with its own links resolved
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = QFileInfo(tmp.path()).canonicalFilePath();
        ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("Notes/Vault")));
    }
    QString at(const char* rel) const { return QString(root + QString::fromUtf8(rel)); }
};

} // namespace

TEST_F(VaultPathsTest, DifferentSpellingsOfOneFolderShareOneKey)
{
    const QString want = at("/Notes/Vault");
    for (const QString& spelling : QStringList{want, QString(want + QStringLiteral("/")), at("//Notes/./Sub/../Vault"),
                                    at("/Notes/Vault/.")}) {
        EXPECT_EQ(canonVaultPath(spelling), want) << spelling.toStdString();
    }
}

TEST_F(VaultPathsTest, RelativePathIsMadeAbsoluteAgainstCurrentFolder)
{
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(at("/Notes")));
    const QString got = canonVaultPath(QStringLiteral("Vault"));
    QDir::setCurrent(before);
    EXPECT_EQ(got, at("/Notes/Vault"));
}

TEST_F(VaultPathsTest, CaseAndBackslashesAreKeptOnLinux)
{
    // Distinct folders on a case-sensitive file system must keep distinct keys.
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("notes/vault")));
    EXPECT_NE(canonVaultPath(at("/Notes/Vault")), canonVaultPath(at("/notes/vault")));
    EXPECT_EQ(canonVaultPath(at("/a\\b")), at("/a\\b"));
}

TEST_F(VaultPathsTest, SymbolicLinkResolvesToItsTarget)
{
    ASSERT_TRUE(QFile::link(at("/Notes"), at("/Link")));
    EXPECT_EQ(canonVaultPath(at("/Link/Vault")), at("/Notes/Vault"));
}

TEST_F(VaultPathsTest, MissingTailIsAppendedToResolvedAncestor)
{
    ASSERT_TRUE(QFile::link(at("/Notes"), at("/Link")));
    EXPECT_EQ(canonVaultPath(at("/Link/New/Deeper")), at("/Notes/New/Deeper"));
}

TEST(VaultPaths, ForKeyOfBlankTextIsEmpty)
{
    EXPECT_EQ(canonVaultPathForKey(QStringLiteral("   ")), QString());
    EXPECT_EQ(canonVaultPathForKey(QString()), QString());
    EXPECT_EQ(canonVaultPathForKey(QStringLiteral("/")), QStringLiteral("/"));
}

TEST(VaultPaths, Spellings)
{
    const struct {
        const char* in;
        QStringList want;
    } cases[] = {
        {"/private/var/x", {"/private/var/x", "/var/x"}},
        {"/tmp/v", {"/tmp/v", "/private/tmp/v"}},
        {" /etc/v ", {"/etc/v", "/private/etc/v"}},
        {"/var/x", {"/var/x", "/private/var/x"}},
        {"C:\\Vault", {"C:\\Vault"}},
        {"/home/me/Vault", {"/home/me/Vault"}},
        {"   ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vaultPathSpellings(QString::fromUtf8(c.in)), c.want) << c.in;
}

TEST_F(VaultPathsTest, EnteredKind)
{
    const QString vault = at("/Notes/Vault");
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("Other")));
    EXPECT_EQ(vaultEnteredKind(std::nullopt, vault), VaultEnteredKind::opened);
    EXPECT_EQ(vaultEnteredKind(QStringLiteral("  "), vault), VaultEnteredKind::opened);
    EXPECT_EQ(vaultEnteredKind(QString(QStringLiteral(" ") + at("/Notes/x/../Vault/ ")), vault),
              VaultEnteredKind::reopened);
    EXPECT_EQ(vaultEnteredKind(at("/Other"), vault), VaultEnteredKind::switched);
}

TEST(VaultPaths, SplashTextFollowsLanguage)
{
    S::setLanguage(QStringLiteral("zh_CN"));
    EXPECT_EQ(vaultSplashLoadingText(VaultEnteredKind::switched), QStringLiteral("正在切换笔记库…"));
    EXPECT_EQ(vaultSplashLoadingText(VaultEnteredKind::reopened), QStringLiteral("正在打开笔记库…"));
    S::setLanguage(QStringLiteral("en"));
    EXPECT_EQ(vaultSplashLoadingText(VaultEnteredKind::switched), QStringLiteral("Switching vault…"));
    EXPECT_EQ(vaultSplashLoadingText(VaultEnteredKind::opened), QStringLiteral("Opening vault…"));
}
