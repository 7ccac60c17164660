#include "services/signals/signal_service.h"
#include "utils/clock.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace zn::test {
namespace {

class SignalServiceTest : public ::testing::Test {
protected:
    ManualClock clock;
    SignalService signals_{&clock};
    SignalType type() const { return signals_.current().type; }
};

TEST_F(SignalServiceTest, PrioritiesDecideWhatReplacesTheCurrentState)
{
    struct Row {
        SignalType current;
        SignalType next;
        bool accepted;
    };
    const Row rows[] = {
        {SignalType::error, SignalType::saved, false},       {SignalType::refactoring, SignalType::saving, false},
        {SignalType::refactoring, SignalType::saved, true},  {SignalType::refactoring, SignalType::info, true},
        {SignalType::saved, SignalType::info, true},         {SignalType::error, SignalType::error, true},
        {SignalType::warning, SignalType::auth, true},       {SignalType::auth, SignalType::info, false},
        {SignalType::error, SignalType::idle, true},         {SignalType::saving, SignalType::warning, true},
    };
    for (const Row& row : rows) {
        signals_.emitSignal(SignalType::idle);
        signals_.emitSignal(row.current, QStringLiteral("first"));
        signals_.emitSignal(row.next, QStringLiteral("second"));
        EXPECT_EQ(type(), row.accepted ? row.next : row.current)
            << signalTypeName(row.current).toStdString() << " then " << signalTypeName(row.next).toStdString();
    }
}

TEST_F(SignalServiceTest, StatesReturnToIdleOnlyFromTheStateThatScheduledIt)
{
    signals_.emitSignal(SignalType::saving);
    clock.advance(500);
    signals_.emitSignal(SignalType::saved, QStringLiteral("Saved"));
    clock.advance(300); // the saving reset falls due and does nothing
    EXPECT_EQ(type(), SignalType::saved);
    clock.advance(1699);
    EXPECT_EQ(type(), SignalType::saved);
    clock.advance(1);
    EXPECT_EQ(type(), SignalType::idle);

    signals_.emitSignal(SignalType::error, QStringLiteral("one"));
    clock.advance(2000);
    signals_.emitSignal(SignalType::error, QStringLiteral("two"));
    clock.advance(1500);
    EXPECT_EQ(signals_.current().message, std::optional<QString>(QStringLiteral("two")));
    clock.advance(2000);
    EXPECT_EQ(type(), SignalType::idle);

    signals_.emitSignal(SignalType::refactoring);
    clock.advance(60000);
    EXPECT_EQ(type(), SignalType::refactoring);
}

TEST_F(SignalServiceTest, ListenersHearAfterTheCallReturns)
{
    QList<SignalState> heard;
    QObject::connect(&signals_, &SignalService::stateChanged, [&](const SignalState& s) { heard.append(s); });
    int acted = 0;
    signals_.emitSignal(SignalType::warning, QStringLiteral("Check"), [&acted] { ++acted; });
    EXPECT_TRUE(heard.isEmpty());
    QCoreApplication::processEvents();
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard[0].toString(), QStringLiteral("SignalState(type: SignalType.warning, msg: Check, data: null)"));
    heard[0].onAction();
    EXPECT_EQ(acted, 1);
}

} // namespace
} // namespace zn::test
