#include "core/app_exit_guard.h"
#include "support/test_support.h"

#include <QCoro/QCoroTimer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zn;

namespace {

struct Script {
    int confirms = 0, flushes = 0, asks = 0;
    bool answer = true;
    bool confirmThrows = false;
    std::vector<FlushOutcome> outcomes; // consumed in order; saved once empty
    std::vector<UnsavedExitChoice> choices;
    std::vector<bool> longerWaits;

    AppExitGuard::Operations ops()
    {
        return {
            [this]() -> QCoro::Task<bool> {
                ++confirms;
                if (confirmThrows)
                    throw std::runtime_error("dialog failed");
                co_return answer;
            },
            [this](bool longer) -> QCoro::Task<FlushOutcome> {
                ++flushes;
                longerWaits.push_back(longer);
                if (outcomes.empty())
                    co_return FlushOutcome{};
                FlushOutcome o = outcomes.front();
                outcomes.erase(outcomes.begin());
                co_return o;
            },
            [this](FlushOutcome) -> QCoro::Task<UnsavedExitChoice> {
                ++asks;
                const UnsavedExitChoice c = choices.front();
                choices.erase(choices.begin());
                co_return c;
            }};
    }
};

} // namespace

TEST(AppExitGuard, ConfirmFlushAndAuthorise)
{
    Script s;
    AppExitGuard guard(s.ops());
    s.answer = false;
    EXPECT_EQ(test::runTask(guard.onExitRequested()), ExitDecision::cancel);
    EXPECT_EQ(s.flushes, 0);
    EXPECT_FALSE(guard.inProgress());
    s.answer = true;
    EXPECT_EQ(test::runTask(guard.onExitRequested()), ExitDecision::exit);
    EXPECT_EQ(s.confirms, 2);
    EXPECT_EQ(s.flushes, 1);
    // Authorised: no dialog, no flush any more.
    EXPECT_EQ(test::runTask(guard.onExitRequested()), ExitDecision::exit);
    EXPECT_EQ(s.confirms, 2);
    EXPECT_TRUE(guard.markFlushedAndAuthorized());
    EXPECT_TRUE(guard.markFlushedAndAuthorized());
}

TEST(AppExitGuard, FailingDialogStillFlushesAndExits)
{
    Script s;
    s.confirmThrows = true;
    AppExitGuard guard(s.ops());
    EXPECT_EQ(test::runTask(guard.onExitRequested()), ExitDecision::exit);
    EXPECT_EQ(s.flushes, 1);
}

TEST(AppExitGuard, SecondRequestWhileTheDialogIsOpenIsCancelled)
{
    Script s;
    AppExitGuard::Operations ops = s.ops();
    ops.confirm = []() -> QCoro::Task<bool> {
        QTimer t;
        t.start(20);
        co_await t;
        co_return true;
    };
    AppExitGuard guard(ops);
    QCoro::Task<ExitDecision> first = guard.onExitRequested();
    EXPECT_TRUE(guard.inProgress());
    EXPECT_EQ(test::runTask(guard.onExitRequested()), ExitDecision::cancel);
    EXPECT_EQ(test::runTask(std::move(first)), ExitDecision::exit);
}

TEST(AppExitGuard, UnsavedWorkIsNeverTreatedAsSaved)
{
    {
        // Time-out, wait longer, then saved.
        Script s;
        s.outcomes = {{FlushOutcome::Kind::timedOut, QStringLiteral("3 notes still writing")}};
        s.choices = {UnsavedExitChoice::wait};
        AppExitGuard guard(s.ops());
        EXPECT_EQ(test::runTask(guard.onExitRequested()), ExitDecision::exit);
        EXPECT_EQ(s.longerWaits, (std::vector<bool>{false, true}));
    }
    {
        // Failure, retry fails again, the user stays: nothing authorised, next request asks again.
        Script s;
        s.outcomes = {{FlushOutcome::Kind::failed, QStringLiteral("disk full")}, {FlushOutcome::Kind::failed, QStringLiteral("disk full")}};
        s.choices = {UnsavedExitChoice::retry, UnsavedExitChoice::stay};
        AppExitGuard guard(s.ops());
        EXPECT_EQ(test::runTask(guard.onExitRequested()), ExitDecision::cancel);
        EXPECT_FALSE(guard.authorized());
        EXPECT_EQ(s.flushes, 2);
        EXPECT_EQ(test::runTask(guard.onExitRequested()), ExitDecision::exit);
        EXPECT_EQ(s.confirms, 2);
    }
    {
        Script s;
        s.outcomes = {{FlushOutcome::Kind::failed, QStringLiteral("disk full")}};
        s.choices = {UnsavedExitChoice::quitAnyway};
        AppExitGuard guard(s.ops());
        EXPECT_EQ(test::runTask(guard.onExitRequested()), ExitDecision::exit);
        EXPECT_EQ(s.asks, 1);
    }
}
