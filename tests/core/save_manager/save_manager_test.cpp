#include "core/save_manager/save_manager.h"

#include "support/test_support.h"
#include "utils/clock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zn;

namespace {

struct Outcome {
    bool done = false;
    bool result = false;
    QString error;
};

QCoro::Task<void> capture(SaveManager* m, QString path, QString content, bool force, std::shared_ptr<Outcome> out)
{
    try {
        auto save = m->save(path, content, force);
        out->result = co_await save;
    } catch (const SaveError& e) {
        out->error = QString::fromUtf8(e.what());
    }
    out->done = true;
}

QCoro::Task<void> flushInto(SaveManager* m, qint64 deadline, std::shared_ptr<QStringList> out, std::shared_ptr<bool> done)
{
    auto flush = m->flushAll(deadline);
    *out = co_await flush;
    *done = true;
}

struct SaveManagerTest : ::testing::Test {
    ManualClock clock;
    std::vector<std::pair<QString, QString>> writes;
    int failNext = 0; // this many writes fail before they succeed again

    std::unique_ptr<SaveManager> make()
    {
        SaveManager::Options o;
        o.clock = &clock;
        o.timers = &clock;
        o.writer = [this](const QString& path, const QByteArray& bytes) {
            if (failNext > 0) {
                --failNext;
                return QStringLiteral("No space left on device");
            }
            writes.emplace_back(path, QString::fromUtf8(bytes));
            return QString();
        };
        return std::make_unique<SaveManager>(std::move(o));
    }

    std::shared_ptr<Outcome> save(SaveManager& m, const QString& path, const QString& text, bool force = false)
    {
        auto out = std::make_shared<Outcome>();
        capture(&m, path, text, force, out);
        return out;
    }
};

TEST_F(SaveManagerTest, QuietContentIsWrittenOnceAndUnchangedContentIsSkipped)
{
    auto m = make();
    auto first = save(*m, QStringLiteral("/n/a.md"), QStringLiteral("one"));
    clock.advance(500);
    auto second = save(*m, QStringLiteral("/n/a.md"), QStringLiteral("two"));
    clock.advance(799);
    EXPECT_TRUE(writes.empty());
    clock.advance(1);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].second, QStringLiteral("two"));
    EXPECT_TRUE(first->done && first->result);
    EXPECT_TRUE(second->done && second->result);

    // The same text again is skipped (false); forced, it is written after the gap is ignored.
    auto same = save(*m, QStringLiteral("/n/a.md"), QStringLiteral("two"));
    clock.advance(800);
    EXPECT_TRUE(same->done);
    EXPECT_FALSE(same->result);
    EXPECT_EQ(writes.size(), 1u);
    auto forced = save(*m, QStringLiteral("/n/a.md"), QStringLiteral("two"), true);
    clock.advance(800);
    EXPECT_TRUE(forced->done && forced->result);
    EXPECT_EQ(writes.size(), 2u);
    EXPECT_TRUE(m->isIdle());
}

TEST_F(SaveManagerTest, UnforcedWritesOfOnePathKeepTheMinimumGap)
{
    auto m = make();
    std::vector<qint64> times;
    const qint64 start = clock.nowMs();
    for (int i = 0; i < 6; ++i) {
        save(*m, QStringLiteral("/n/b.md"), QStringLiteral("v%1").arg(i));
        const size_t before = writes.size();
        clock.advance(1000);
        if (writes.size() > before)
            times.push_back(clock.nowMs() - start);
    }
    clock.advance(5000);
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.back().second, QStringLiteral("v5")); // the last content always lands
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], 2000) << i;
    EXPECT_LE(writes.size(), 4u);
}

TEST_F(SaveManagerTest, AFailingWriteBacksOffSignalsAndFlushGivesUpAtItsDeadline)
{
    auto m = make();
    QStringList signalled;
    QObject::connect(m.get(), &SaveManager::writeFailed, [&](const QString& path, const QString&, int failures) {
        signalled.append(path + QLatin1Char('#') + QString::number(failures));
    });
    failNext = 1000; // a full disk
    auto out = save(*m, QStringLiteral("/n/c.md"), QStringLiteral("kept"));
    clock.advance(800);
    EXPECT_TRUE(out->done);
    EXPECT_EQ(out->error, QStringLiteral("No space left on device"));
    EXPECT_EQ(m->failureCount(QStringLiteral("/n/c.md")), 1);
    // Retries wait 250, 500, 1000, … ms: ten seconds hold only a handful of attempts.
    clock.advance(10000);
    const int attempts = 1000 - failNext;
    EXPECT_GE(attempts, 4);
    EXPECT_LE(attempts, 7);
    ASSERT_FALSE(signalled.isEmpty());
    EXPECT_EQ(signalled.first(), QStringLiteral("/n/c.md#3"));

    // A flush tries once more and answers the path it could not write by its deadline.
    auto failed = std::make_shared<QStringList>();
    auto done = std::make_shared<bool>(false);
    flushInto(m.get(), 3000, failed, done);
    clock.advance(3100);
    ASSERT_TRUE(*done);
    EXPECT_EQ(*failed, QStringList{QStringLiteral("/n/c.md")});

    // Once the disk has room again the kept content lands and the path is done.
    failNext = 0;
    clock.advance(31000);
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.back().second, QStringLiteral("kept"));
    EXPECT_TRUE(m->isIdle());
    EXPECT_EQ(m->failureCount(QStringLiteral("/n/c.md")), 0);
}

TEST_F(SaveManagerTest, FlushWritesPendingPathsInOrderAndDisposeDropsThem)
{
    auto m = make();
    auto a = save(*m, QStringLiteral("/n/1.md"), QStringLiteral("a"));
    auto b = save(*m, QStringLiteral("/n/2.md"), QStringLiteral("b"));
    auto failed = std::make_shared<QStringList>();
    auto done = std::make_shared<bool>(false);
    flushInto(m.get(), 3000, failed, done);
    clock.advance(12);
    ASSERT_TRUE(*done);
    EXPECT_TRUE(failed->isEmpty());
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].first, QStringLiteral("/n/1.md"));
    EXPECT_EQ(writes[1].first, QStringLiteral("/n/2.md"));
    EXPECT_TRUE(a->result && b->result);

    auto dropped = save(*m, QStringLiteral("/n/3.md"), QStringLiteral("c"));
    m->dispose();
    clock.advance(5000);
    EXPECT_EQ(writes.size(), 2u);
    // Its request hears that nothing was written instead of waiting forever.
    EXPECT_TRUE(dropped->done);
    EXPECT_FALSE(dropped->error.isEmpty());
}

TEST(SaveManagerFileTest, AtomicWriteReplacesTheFileAndSweepsOnlyStaleSiblings)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("notes/n.md"));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QDir().mkpath(dir.filePath(QStringLiteral("notes")));
    const auto sibling = [&](const QString& suffix, qint64 ageMs) {
        QFile f(target + QStringLiteral(".__tmp__") + suffix);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.flush();
        f.setFileTime(QDateTime::fromMSecsSinceEpoch(now - ageMs), QFileDevice::FileModificationTime);
        return f.fileName();
    };
    const QString stale = sibling(QStringLiteral("1"), SaveManager::kStaleTempMs + 60000);
    const QString young = sibling(QStringLiteral("2"), 60000);
    EXPECT_TRUE(SaveManager::writeAtomic(target, "hello", now).isEmpty());
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("hello"));
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(young));
    EXPECT_EQ(SaveManager::hash(QStringLiteral("abc")),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

} // namespace
