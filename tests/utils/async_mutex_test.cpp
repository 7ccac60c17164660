#include "utils/async_mutex.h"

#include "support/test_support.h"

#include <QTimer>
#include <QCoro/QCoroTimer>
#include <gtest/gtest.h>

using namespace zn;

namespace {

QCoro::Task<void> pause(int ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

// Holds the lock across a suspension and records when it entered and left.
QCoro::Task<void> critical(AsyncMutex& mutex, QStringList& log, QString name, int holdMs)
{
    auto acquire = mutex.lock();
    AsyncMutex::Guard guard = co_await acquire;
    log.append(name + QStringLiteral("+"));
    auto wait = pause(holdMs);
    co_await wait;
    log.append(name + QStringLiteral("-"));
}

QCoro::Task<void> runAll(std::vector<QCoro::Task<void>> tasks)
{
    for (auto& task : tasks)
        co_await task;
}

} // namespace

TEST(AsyncMutex, WaitersRunOneAtATimeInArrivalOrder)
{
    AsyncMutex mutex;
    QStringList log;
    std::vector<QCoro::Task<void>> tasks;
    // The first holds longest: without the lock the others would finish inside it.
    tasks.push_back(critical(mutex, log, QStringLiteral("a"), 30));
    tasks.push_back(critical(mutex, log, QStringLiteral("b"), 1));
    tasks.push_back(critical(mutex, log, QStringLiteral("c"), 1));
    EXPECT_EQ(mutex.waiterCount(), 2);
    test::runTask(runAll(std::move(tasks)));
    EXPECT_EQ(log, (QStringList{"a+", "a-", "b+", "b-", "c+", "c-"}));
    EXPECT_FALSE(mutex.isLocked());
}

TEST(AsyncMutex, ReleasedOnExceptionAndKeysAreIndependent)
{
    KeyedAsyncMutex locks;
    AsyncMutex& first = locks.forKey(QStringLiteral("n1"));
    EXPECT_EQ(&first, &locks.forKey(QStringLiteral("n1")));
    EXPECT_NE(&first, &locks.forKey(QStringLiteral("n2")));

    auto failing = [](AsyncMutex& m) -> QCoro::Task<bool> {
        try {
            auto acquire = m.lock();
            AsyncMutex::Guard guard = co_await acquire;
            throw std::runtime_error("boom");
        } catch (const std::runtime_error&) {
        }
        co_return true;
    };
    EXPECT_TRUE(test::runTask(failing(first)));
    EXPECT_FALSE(first.isLocked());

    // A held key does not hold up another key.
    QStringList log;
    auto holder = critical(first, log, QStringLiteral("x"), 30);
    auto other = critical(locks.forKey(QStringLiteral("n2")), log, QStringLiteral("y"), 1);
    std::vector<QCoro::Task<void>> tasks;
    tasks.push_back(std::move(holder));
    tasks.push_back(std::move(other));
    test::runTask(runAll(std::move(tasks)));
    EXPECT_EQ(log, (QStringList{"x+", "y+", "y-", "x-"}));
}
