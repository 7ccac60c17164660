#include "core/home/reveal_in_file_manager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace zn;

TEST(RevealInFileManager, ShowsTheItemByAddressAndFallsBackToItsFolder)
{
    QTemporaryDir dir;
    // Characters a shell would act on stay inside the address.
    const QString path = dir.filePath(QStringLiteral("a b;$(touch x)'.md"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    for (const bool answered : {true, false}) {
        QString askedUri;
        QStringList opened;
        RevealOps ops;
        ops.showItems = [&](const QString& uri, std::function<void(bool)> done) {
            askedUri = uri;
            done(answered);
        };
        ops.openFolder = [&](const QString& folder) { opened << folder; };
        revealInFileManager(path, ops);
        EXPECT_EQ(QUrl(askedUri).toLocalFile(), QFileInfo(path).absoluteFilePath());
        EXPECT_TRUE(askedUri.startsWith(QStringLiteral("file:///")));
        EXPECT_FALSE(askedUri.contains(u' '));
        EXPECT_EQ(opened, answered ? QStringList{} : QStringList{QFileInfo(path).absolutePath()});
    }

    bool asked = false;
    RevealOps ops;
    ops.showItems = [&](const QString&, std::function<void(bool)>) { asked = true; };
    ops.openFolder = [&](const QString&) { asked = true; };
    revealInFileManager(dir.filePath(QStringLiteral("gone.md")), ops);
    EXPECT_FALSE(asked);
}
