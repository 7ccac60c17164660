#include "core/home/home_flush.h"
#include "support/test_support.h"

#include <QCoro/QCoroTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace zn;

namespace {

// A write that takes `ms`, logs its end and fails when asked to.
QCoro::Task<void> write(int ms, QStringList* log, QString name, bool fail)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
    *log << name;
    if (fail)
        throw std::runtime_error("disk full");
}

QCoro::Task<void> completed() { co_return; }

QCoro::Task<void> pause(int ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

} // namespace

TEST(ExitFlush, HidesAndTellsTheOtherWindowsBeforeWaitingForTheWrites)
{
    QStringList log;
    ExitFlushHooks hooks;
    hooks.hideWindow = [&] { log << "hide"; };
    hooks.broadcastClosing = [&] { log << "broadcast"; };
    hooks.flushEditorDrafts = [&] { log << "drafts"; };
    hooks.primaryJsonBarrier = [&] { return write(5, &log, "notes", false); };
    hooks.inkFlush = [&] { return write(1, &log, "ink", false); };
    const FlushOutcome outcome = test::runTask(flushBeforeExit(hooks, 2000));
    EXPECT_TRUE(outcome.ok());
    EXPECT_EQ(log, (QStringList{"hide", "broadcast", "drafts", "ink", "notes"})); // the writes ran together
}

TEST(ExitFlush, AFailedOrLateWriteIsReportedNotPassedOffAsSaved)
{
    QStringList log;
    ExitFlushHooks failing;
    failing.primaryJsonBarrier = [&] { return write(1, &log, "notes", true); };
    failing.inkFlush = [] { return completed(); };
    const FlushOutcome failed = test::runTask(flushBeforeExit(failing, 2000));
    EXPECT_EQ(failed.kind, FlushOutcome::Kind::failed);
    EXPECT_EQ(failed.message, QStringLiteral("disk full"));

    ExitFlushHooks slow;
    slow.primaryJsonBarrier = [&] { return write(300, &log, "late", false); };
    const FlushOutcome late = test::runTask(flushBeforeExit(slow, 20));
    EXPECT_EQ(late.kind, FlushOutcome::Kind::timedOut);
    // The write goes on after the wait gave up and ends without harm.
    test::runTask(pause(400));
    EXPECT_TRUE(log.contains("late"));
}

TEST(BackgroundFlush, NestedFlushesSignalCompletionOnceAndSurviveAFailure)
{
    QStringList log;
    int completions = 0;
    BackgroundFlushCoordinator coordinator([&completions] {
        ++completions;
        return completed();
    });
    std::vector<FlushWait> first{[&] { return write(30, &log, "notes", true); },
                                 [&] { return write(5, &log, "ink", false); }};
    std::vector<FlushWait> second{[&] { return write(5, &log, "writer", false); }};
    QCoro::Task<void> outer = coordinator.flush(first);
    QCoro::Task<void> inner = coordinator.flush(second);
    EXPECT_EQ(coordinator.depth(), 2);
    test::runTask(std::move(inner));
    EXPECT_EQ(completions, 0); // the outer flush still runs
    test::runTask(std::move(outer));
    EXPECT_EQ(coordinator.depth(), 0);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(log.contains("notes") && log.contains("ink") && log.contains("writer"));
}
