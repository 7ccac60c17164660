#include "support/test_support.h"
#include "utils/private_temp_dir.h"
#include "utils/temp_sweeper.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zn;

namespace {

void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("data");
}

} // namespace

TEST(TempSweeper, PurgesEverythingButNeverFollowsLinks)
{
    QTemporaryDir temp, outside;
    const QString target = temp.path() + QStringLiteral("/zindle_export");
    touch(target + QStringLiteral("/2025-03-14T09-26/note.zip"));
    touch(outside.path() + QStringLiteral("/precious/keep.txt"));
    touch(outside.path() + QStringLiteral("/single.txt"));
    // Links planted inside the swept folder, to a folder and to a file outside it.
    ASSERT_TRUE(QFile::link(outside.path() + QStringLiteral("/precious"), target + QStringLiteral("/2025-03-14T09-26/dirlink")));
    ASSERT_TRUE(QFile::link(outside.path() + QStringLiteral("/single.txt"), target + QStringLiteral("/filelink")));

    test::runTask(purgeNamedDir(temp.path(), {}));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(QFileInfo(target).isSymLink());
    EXPECT_TRUE(QFile::exists(outside.path() + QStringLiteral("/precious/keep.txt")));
    EXPECT_TRUE(QFile::exists(outside.path() + QStringLiteral("/single.txt")));
}

TEST(TempSweeper, SparesKeptEntriesAndToleratesMissingFolders)
{
    QTemporaryDir temp, outside;
    const QString target = temp.path() + QStringLiteral("/zindle_export");
    touch(target + QStringLiteral("/inbound.zip"));
    touch(target + QStringLiteral("/old/a.pdf"));
    touch(outside.path() + QStringLiteral("/x/keep.txt"));
    ASSERT_TRUE(QFile::link(outside.path() + QStringLiteral("/x"), target + QStringLiteral("/xlink")));

    test::runTask(purgeNamedDir(temp.path(), {target + QStringLiteral("/inbound.zip")}));
    EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList{QStringLiteral("inbound.zip")});
    EXPECT_TRUE(QFile::exists(outside.path() + QStringLiteral("/x/keep.txt")));

    test::runTask(purgeNamedDir(temp.path() + QStringLiteral("/missing"), {}));
    QDir(target).removeRecursively();
    test::runTask(purgeNamedDir(temp.path(), {QStringLiteral("/whatever")}));
}

TEST(TempSweeper, ExportFolderIsASymlinkToSomewhereElse)
{
    QTemporaryDir temp, outside;
    touch(outside.path() + QStringLiteral("/victim.txt"));
    ASSERT_TRUE(QFile::link(outside.path(), temp.path() + QStringLiteral("/zindle_export")));
    test::runTask(purgeNamedDir(temp.path(), {QStringLiteral("/nothing")}));
    test::runTask(purgeNamedDir(temp.path(), {}));
    EXPECT_TRUE(QFile::exists(outside.path() + QStringLiteral("/victim.txt")));
}

TEST(TempSweeper, SweepsThePrivateTempFolder)
{
    QTemporaryDir base;
    PrivateTempDir::setBaseOverride(base.path());
    const QString dir = transientExportDir();
    ASSERT_FALSE(dir.isEmpty());
    EXPECT_TRUE(dir.startsWith(PrivateTempDir::path()));
    touch(dir + QStringLiteral("/t/file.bin"));
    test::runTask(sweepAllTransientArtifacts({}));
    EXPECT_FALSE(QFileInfo::exists(dir));
    PrivateTempDir::setBaseOverride({});
}
