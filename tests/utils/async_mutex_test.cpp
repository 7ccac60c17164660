#include "utils/async_mutex.h"

#include "support/test_support.h"

#include <QRegularExpression>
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

namespace {

QCoro::Task<void> criticalKeyed(KeyedAsyncMutex& locks, QString key, QStringList& log, QString name, int holdMs)
{
    auto acquire = locks.lock(key);
    KeyedAsyncMutex::Guard guard = co_await acquire;
    log.append(name + QStringLiteral("+"));
    auto wait = pause(holdMs);
    co_await wait;
    log.append(name + QStringLiteral("-"));
}

} // namespace

TEST(AsyncMutex, ReleasedOnExceptionAndKeysAreIndependent)
{
    KeyedAsyncMutex locks;
    auto failing = [](KeyedAsyncMutex& m) -> QCoro::Task<bool> {
        try {
            auto acquire = m.lock(QStringLiteral("n1"));
            KeyedAsyncMutex::Guard guard = co_await acquire;
            throw std::runtime_error("boom");
        } catch (const std::runtime_error&) {
        }
        co_return true;
    };
    auto fail = failing(locks);
    EXPECT_TRUE(test::runTask(std::move(fail)));
    EXPECT_EQ(locks.size(), 0); // released, so nothing is left of the key

    // One key is one lock; a held key does not hold up another key.
    QStringList log;
    std::vector<QCoro::Task<void>> tasks;
    tasks.push_back(criticalKeyed(locks, QStringLiteral("n1"), log, QStringLiteral("x"), 30));
    tasks.push_back(criticalKeyed(locks, QStringLiteral("n2"), log, QStringLiteral("y"), 1));
    tasks.push_back(criticalKeyed(locks, QStringLiteral("n1"), log, QStringLiteral("z"), 1));
    test::runTask(runAll(std::move(tasks)));
    EXPECT_EQ(log, (QStringList{"x+", "y+", "y-", "x-", "z+", "z-"}));
}

TEST(AsyncMutex, KeyedWaitersKeepArrivalOrderAndIdleKeysAreDropped)
{
    KeyedAsyncMutex locks;
    QStringList log;
    std::vector<QCoro::Task<void>> tasks;
    for (int i = 0; i < 50; ++i)
        tasks.push_back(criticalKeyed(locks, QStringLiteral("note%1").arg(i), log, QStringLiteral("k%1").arg(i), 0));
    tasks.push_back(criticalKeyed(locks, QStringLiteral("n"), log, QStringLiteral("a"), 20));
    tasks.push_back(criticalKeyed(locks, QStringLiteral("n"), log, QStringLiteral("b"), 0));
    tasks.push_back(criticalKeyed(locks, QStringLiteral("n"), log, QStringLiteral("c"), 0));
    EXPECT_EQ(locks.size(), 51); // held or waited for
    test::runTask(runAll(std::move(tasks)));
    const QStringList order = log.filter(QRegularExpression(QStringLiteral("^[abc]")));
    EXPECT_EQ(order, (QStringList{"a+", "a-", "b+", "b-", "c+", "c-"}));
    EXPECT_EQ(locks.size(), 0);

    // A bare mutex from forKey leaves the map once it was locked and released.
    {
        auto acquire = locks.forKey(QStringLiteral("h")).lock();
        auto take = [](AsyncMutex::Acquire a) -> QCoro::Task<void> {
            AsyncMutex::Guard guard = co_await a;
        };
        auto t = take(acquire);
        test::runTask(std::move(t));
    }
    EXPECT_EQ(locks.size(), 0);
}

TEST(AsyncMutex, KeyedGuardsAndWaitersMayOutliveTheMap)
{
    auto locks = std::make_unique<KeyedAsyncMutex>();
    QStringList log;
    std::vector<QCoro::Task<void>> tasks;
    tasks.push_back(criticalKeyed(*locks, QStringLiteral("n"), log, QStringLiteral("a"), 10));
    tasks.push_back(criticalKeyed(*locks, QStringLiteral("n"), log, QStringLiteral("b"), 0));
    locks.reset(); // the owner goes while one holds the lock and one waits
    test::runTask(runAll(std::move(tasks)));
    EXPECT_EQ(log, (QStringList{"a+", "a-", "b+", "b-"}));
}
