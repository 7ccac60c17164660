#include "services/vault/file_service.h"

#include "core/vault_error.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zn;
using zn::test::runTask;

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void makeFileAged(const QString& path, qint64 seconds)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("stale");
    f.flush();
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime));
}

QCoro::Task<QStringList> writeThree(FileService& files, QString path)
{
    QStringList done;
    auto one = [&](QString text) -> QCoro::Task<void> {
        auto write = files.writeAtomic(path, text);
        co_await write;
        done.append(text);
    };
    // Issued without waiting, awaited afterwards.
    auto a = one(QStringLiteral("first"));
    auto b = one(QStringLiteral("second"));
    auto c = one(QStringLiteral("third"));
    co_await a;
    co_await b;
    co_await c;
    co_return done;
}
} // namespace

TEST(FileService, WritesToOnePathCompleteInCallOrder)
{
    QTemporaryDir tmp;
    FileService files;
    const QString path = tmp.filePath(QStringLiteral("sub/dir/file.json"));
    EXPECT_EQ(runTask(writeThree(files, path)),
              (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));
    EXPECT_EQ(readFile(path), QByteArray("third"));
    // No temporary sibling is left behind.
    EXPECT_EQ(QDir(tmp.filePath(QStringLiteral("sub/dir"))).entryList(QDir::Files), QStringList{QStringLiteral("file.json")});
    runTask(files.writeAtomic(path, QStringLiteral("中文 ✓")));
    EXPECT_EQ(QString::fromUtf8(readFile(path)), QStringLiteral("中文 ✓"));
}

TEST(FileService, FirstWriteRemovesOnlyStaleTemporarySiblings)
{
    QTemporaryDir tmp;
    FileService files;
    const QString path = tmp.filePath(QStringLiteral("n1.json.enc"));
    makeFileAged(path + QStringLiteral(".123-456.tmp"), 7 * 3600);
    makeFileAged(path + QStringLiteral(".123-789.tmp"), 5 * 3600);
    makeFileAged(tmp.filePath(QStringLiteral("other.json.enc.1-2.tmp")), 7 * 3600);
    runTask(files.writeAtomic(path, QStringLiteral("x")));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".123-456.tmp")));
    EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral(".123-789.tmp")));
    EXPECT_TRUE(QFileInfo::exists(tmp.filePath(QStringLiteral("other.json.enc.1-2.tmp"))));
}

TEST(FileService, WritesInFlightWhenTheServiceIsDestroyedTouchNothingOfIt)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("f"));
    auto files = std::make_unique<FileService>();
    auto first = files->writeAtomic(path, QStringLiteral("first"));
    auto second = files->writeAtomic(path, QStringLiteral("second"));
    files.reset();
    // The write that had started finishes on its worker; the one waiting for it does not start.
    runTask(std::move(first));
    EXPECT_THROW(runTask(std::move(second)), VaultError);
    EXPECT_EQ(readFile(path), QByteArray("first"));
}

TEST(FileService, FailedWriteReachesTheCallerAndDoesNotBlockTheNext)
{
    QTemporaryDir tmp;
    FileService files;
    QFile blocker(tmp.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The parent "folder" is a file: the write fails.
    EXPECT_THROW(runTask(files.writeAtomic(tmp.filePath(QStringLiteral("blocker/x")), QStringLiteral("a"))), VaultError);
    const QString ok = tmp.filePath(QStringLiteral("ok"));
    runTask(files.writeAtomic(ok, QStringLiteral("b")));
    EXPECT_EQ(readFile(ok), QByteArray("b"));
    EXPECT_THROW(files.repo(), VaultError);
}
