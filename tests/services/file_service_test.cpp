#include "services/file_service.h"

#include "services/vault_error.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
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
QByteArray readAll(const QString& path)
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
    EXPECT_EQ(run(writeThree(files, path)),
              (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));
    EXPECT_EQ(readAll(path), QByteArray("third"));
    // No temporary sibling is left behind.
    EXPECT_EQ(QDir(tmp.filePath(QStringLiteral("sub/dir"))).entryList(QDir::Files), QStringList{QStringLiteral("file.json")});
    run(files.writeAtomic(path, QStringLiteral("中文 ✓")));
    EXPECT_EQ(QString::fromUtf8(readAll(path)), QStringLiteral("中文 ✓"));
}

TEST(FileService, FirstWriteRemovesOnlyStaleTemporarySiblings)
{
    QTemporaryDir tmp;
    FileService files;
    const QString path = tmp.filePath(QStringLiteral("n1.json.enc"));
    makeFileAged(path + QStringLiteral(".123-456.tmp"), 7 * 3600);
    makeFileAged(path + QStringLiteral(".123-789.tmp"), 5 * 3600);
    makeFileAged(tmp.filePath(QStringLiteral("other.json.enc.1-2.tmp")), 7 * 3600);
    run(files.writeAtomic(path, QStringLiteral("x")));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".123-456.tmp")));
    EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral(".123-789.tmp")));
    EXPECT_TRUE(QFileInfo::exists(tmp.filePath(QStringLiteral("other.json.enc.1-2.tmp"))));
}

TEST(FileService, FailedWriteReachesTheCallerAndDoesNotBlockTheNext)
{
    QTemporaryDir tmp;
    FileService files;
    QFile blocker(tmp.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The parent "folder" is a file: the write fails.
    EXPECT_THROW(run(files.writeAtomic(tmp.filePath(QStringLiteral("blocker/x")), QStringLiteral("a"))), VaultError);
    const QString ok = tmp.filePath(QStringLiteral("ok"));
    run(files.writeAtomic(ok, QStringLiteral("b")));
    EXPECT_EQ(readAll(ok), QByteArray("b"));
    EXPECT_THROW(files.repo(), VaultError);
}
