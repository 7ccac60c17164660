#include "services/session/session_fixture.h"

using namespace zn;
using namespace zn::test;

namespace {

class AutoLockTest : public SessionFixture {
protected:
    const QString pw = QStringLiteral("alpha pw");
    QString id;

    void openVault(qint64 autoLockMinutes, qint64 noteIdleMinutes = 0)
    {
        settings.autoLockMinutes = autoLockMinutes;
        settings.npIdleTimeoutMinutes = noteIdleMinutes;
        id = makeVault(QStringLiteral("A"), pw, QStringLiteral("alpha"));
        prompter.answers.push_back({pw, false});
        ASSERT_TRUE(runTask(session->switchToVault(path(QStringLiteral("A")))));
    }

    // Steps time in watchdog ticks, letting a firing lock finish its flush.
    void advanceTicks(int ticks)
    {
        for (int i = 0; i < ticks; ++i) {
            clock.advance(VaultSession::kWatchdogIntervalMs);
            QCoreApplication::processEvents();
        }
    }
};

} // namespace

TEST(AutoLockRule, FiresOnlyWhenOnOpenUnheldAndIdleLongEnough)
{
    using std::chrono::milliseconds;
    struct Case {
        bool held;
        bool open;
        qint64 idleMs;
        qint64 minutes;
        bool fires;
    };
    const Case cases[] = {
        {false, true, 15 * 60'000, 15, true},      {false, true, 15 * 60'000 - 1000, 15, false},
        {false, true, 10 * 3'600'000, 0, false},   {false, true, 10 * 3'600'000, -5, false},
        {false, false, 10 * 3'600'000, 15, false}, {true, true, 10 * 3'600'000, 15, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(autoLockShouldFire(c.held, c.open, milliseconds(c.idleMs), c.minutes), c.fires)
            << c.held << c.open << c.idleMs << " " << c.minutes;
}

TEST(AutoLockActivityHolds, HoldsOfOneNameAreReleasedOnTheirOwnAndAGuardedFailureLeavesNone)
{
    ManualClock clock;
    AutoLockActivity activity(&clock);
    const int first = activity.acquire(QStringLiteral("export"));
    const int second = activity.acquire(QStringLiteral("export"));
    activity.release(first);
    EXPECT_TRUE(activity.isHeld());
    EXPECT_EQ(activity.holdNames(), QStringList{QStringLiteral("export")});
    clock.advance(60'000);
    activity.release(second, true);
    activity.release(second, true); // twice: nothing more
    EXPECT_FALSE(activity.isHeld());
    EXPECT_EQ(activity.idleMs(), 0);

    auto failing = [&]() -> QCoro::Task<int> {
        EXPECT_TRUE(activity.isHeld());
        throw std::runtime_error("import broke");
        co_return 0;
    };
    EXPECT_THROW(runTask(activity.guard<int>(QStringLiteral("import"), failing)), std::runtime_error);
    EXPECT_FALSE(activity.isHeld());
}

TEST_F(AutoLockTest, LocksAfterTheIdleTimeWipingTheKeyAndUnlockRestoresIt)
{
    openVault(1);
    int lockedSignals = 0;
    QObject::connect(session.get(), &VaultSession::autoLocked, [&lockedSignals] { ++lockedSignals; });
    advanceTicks(2); // 40 s idle
    EXPECT_EQ(session->state(), VaultSession::State::open);
    advanceTicks(1); // 60 s: the threshold is reached at this tick
    ASSERT_EQ(session->state(), VaultSession::State::autoLocked);
    EXPECT_EQ(lockedSignals, 1);
    EXPECT_EQ(lockAllNotesCalls, 1);

    EncryptedRepo* repo = session->repo();
    EXPECT_TRUE(repo->masterKey().isNull());
    EXPECT_EQ(failureOf([&] { must(repo->readPrimaryJson(id)); }), QStringLiteral("vault_locked"));
    // The password that opened the vault is not kept to reopen it.
    EXPECT_FALSE(session->takeSessionPasswordFor(path(QStringLiteral("A"))).has_value());

    prompter.answers.push_back({QStringLiteral("wrong"), true});
    EXPECT_FALSE(runTask(session->unlockAutoLocked()));
    EXPECT_EQ(session->state(), VaultSession::State::autoLocked);
    prompter.answers.push_back({pw, true});
    ASSERT_TRUE(runTask(session->unlockAutoLocked()));
    EXPECT_EQ(session->state(), VaultSession::State::open);
    EXPECT_EQ(session->repo(), repo);
    EXPECT_EQ(textIn(id), QStringLiteral("alpha"));
    EXPECT_EQ(throttle.stateNow(path(QStringLiteral("A"))).failCount, 0);
}

TEST_F(AutoLockTest, HoldsAndBusyWorkPostponeTheLockUntilReleased)
{
    openVault(1);
    const int token = activity.acquire(QStringLiteral("backup"));
    advanceTicks(10);
    EXPECT_EQ(session->state(), VaultSession::State::open);
    activity.release(token);
    busy = true;
    advanceTicks(3);
    EXPECT_EQ(session->state(), VaultSession::State::open);
    busy = false;
    advanceTicks(1);
    EXPECT_EQ(session->state(), VaultSession::State::autoLocked);
}

TEST_F(AutoLockTest, ActivityKeepsItOpenAndTheNoteRelockDoesNotResetTheIdleTime)
{
    // Notes re-lock after 1 idle minute; the vault locks after 3 all the same.
    openVault(3, 1);
    for (int i = 0; i < 12; ++i) {
        advanceTicks(1);
        activity.feed();
    }
    EXPECT_EQ(session->state(), VaultSession::State::open);
    EXPECT_EQ(lockAllNotesCalls, 0);
    advanceTicks(3); // one idle minute
    EXPECT_EQ(lockAllNotesCalls, 1);
    advanceTicks(5); // not yet three
    EXPECT_EQ(session->state(), VaultSession::State::open);
    EXPECT_EQ(lockAllNotesCalls, 2);
    advanceTicks(1);
    EXPECT_EQ(session->state(), VaultSession::State::autoLocked);
}
