#include "services/session/secure_temp_manager.h"

#include "services/vault_fixture.h"

#include <sys/stat.h>

using namespace zn;
using namespace zn::test;

namespace {

mode_t modeOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode;
}

} // namespace

TEST(SecureTempManager, FilesAreOwnerOnlyEachInAFolderOfItsOwnAndCleanupRemovesThem)
{
    QTemporaryDir tmp;
    SecureTempManager manager(tmp.path());
    const QString first = manager.writeTrackedFile(QStringLiteral("report.pdf"), "decrypted");
    const QString second = manager.writeTrackedFile(QStringLiteral("report.pdf"), "other");
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(QFileInfo(first).absolutePath(), QFileInfo(second).absolutePath());
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("report.pdf"));
    EXPECT_EQ(fileBytes(first), QByteArray("decrypted"));

    const QString root = tmp.filePath(QStringLiteral("zindle_secure_temp"));
    const QString session = root + QLatin1Char('/') + manager.sessionId();
    EXPECT_EQ(QFileInfo(first).absolutePath().section(QLatin1Char('/'), 0, -2), session);
    for (const QString& dir : {root, session, QFileInfo(first).absolutePath()}) {
        EXPECT_TRUE(S_ISDIR(modeOf(dir))) << dir.toStdString();
        EXPECT_EQ(modeOf(dir) & 07777, 0700u) << dir.toStdString();
    }
    EXPECT_TRUE(S_ISREG(modeOf(first)));
    EXPECT_EQ(modeOf(first) & 07777, 0600u);

    for (const QString& bad : {QString(), QStringLiteral(".."), QStringLiteral("a/b"), QStringLiteral("x\ny")})
        EXPECT_TRUE(manager.createTrackedFile(bad).isEmpty()) << bad.toStdString();

    EXPECT_EQ(manager.cleanupAll(), 2);
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_FALSE(QFileInfo::exists(session));
    EXPECT_EQ(manager.cleanupAll(), 0);
}

TEST(SecureTempManager, NeverWorksThroughALinkAndSweepsOnlyItsOwnEarlierRuns)
{
    QTemporaryDir tmp;
    QTemporaryDir elsewhere;
    putFile(elsewhere.filePath(QStringLiteral("precious.txt")), "keep me");

    // A planted link in place of the root: refused, and nothing lands in its target.
    {
        QTemporaryDir planted;
        ASSERT_TRUE(QFile::link(elsewhere.path(), planted.filePath(QStringLiteral("zindle_secure_temp"))));
        SecureTempManager manager(planted.path());
        EXPECT_TRUE(manager.writeTrackedFile(QStringLiteral("a.txt"), "x").isEmpty());
        EXPECT_EQ(manager.cleanupOrphans(), 0);
        EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("precious.txt")});
    }

    // Earlier runs' folders go; what the program did not make stays, links are not followed.
    const QString root = tmp.filePath(QStringLiteral("zindle_secure_temp"));
    putFile(root + QStringLiteral("/0badc0de/1234abcd/old.txt"), "old");
    putFile(root + QStringLiteral("/notours/file.txt"), "foreign");
    putFile(root + QStringLiteral("/loose.txt"), "loose");
    ASSERT_TRUE(QFile::link(elsewhere.path(), root + QStringLiteral("/deadbeef")));
    SecureTempManager manager(tmp.path());
    const QString mine = manager.writeTrackedFile(QStringLiteral("now.txt"), "now");
    ASSERT_FALSE(mine.isEmpty());

    EXPECT_EQ(manager.cleanupOrphans(), 1);
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/0badc0de")));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/notours/file.txt")));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/loose.txt")));
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/deadbeef")).isSymLink());
    EXPECT_EQ(fileBytes(elsewhere.filePath(QStringLiteral("precious.txt"))), QByteArray("keep me"));
    EXPECT_EQ(fileBytes(mine), QByteArray("now"));
}
