#include "core/platform_utils.h"
#include "utils/private_temp_dir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace zn;

TEST(PlatformUtils, DocumentsFolderRule)
{
    const auto env = [](std::optional<QString> home) {
        return [home](const QString& name) -> std::optional<QString> {
            return name == QLatin1String("HOME") ? home : std::nullopt;
        };
    };
    const auto yes = [](const QString&) { return true; };
    const auto no = [](const QString&) { return false; };
    EXPECT_EQ(resolveUserDocumentsDir(yes, env(QStringLiteral("/home/ann"))), QStringLiteral("/home/ann/Documents"));
    EXPECT_EQ(resolveUserDocumentsDir(no, env(QStringLiteral("/home/ann"))), QStringLiteral("/home/ann"));
    EXPECT_EQ(resolveUserDocumentsDir(no, env(std::nullopt)), QDir::currentPath());
}

TEST(PlatformUtils, OnlyWebAndMailAddressesAreLaunched)
{
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://example.org/page", true},
        {"http://example.org", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"mailto:someone@example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"smb://server/share", false},
        {"ftp://example.org", false},
        {"/usr/bin/xterm", false},
        {"not a url at all", false},
        {"https://", false},
        {"mailto:", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isLaunchableUrl(QUrl(QString::fromLatin1(c.url), QUrl::StrictMode)), c.allowed) << c.url;
}

TEST(PrivateTempDir, FolderIsPrivateAndRefusesSymlinks)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());

    const QString good = base.filePath(QStringLiteral("good"));
    ASSERT_TRUE(PrivateTempDir::ensurePrivateFolder(good));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(good).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A folder made too open is tightened.
    QFile::setPermissions(good, QFileDevice::Permissions(0x7777));
    ASSERT_TRUE(PrivateTempDir::ensurePrivateFolder(good));
    ASSERT_EQ(::lstat(QFile::encodeName(good).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A symlink planted where the folder should be is refused.
    const QString target = base.filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(target);
    const QString link = base.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_FALSE(PrivateTempDir::ensurePrivateFolder(link));

    PrivateTempDir::setBaseOverride(base.path());
    const QString p = PrivateTempDir::newFilePath(QStringLiteral("export"), QStringLiteral(".pdf"));
    EXPECT_TRUE(p.startsWith(base.path() + QStringLiteral("/zindlenotes-tmp/export-")));
    EXPECT_TRUE(p.endsWith(QStringLiteral(".pdf")));
    EXPECT_NE(p, PrivateTempDir::newFilePath(QStringLiteral("export"), QStringLiteral(".pdf")));
    PrivateTempDir::setBaseOverride({});
}
