#include "support/test_support.h"

#include <QTimer>
#include <QCoro/QCoroTimer>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

QCoro::Task<int> throwsAtOnce() { throw std::runtime_error("boom"); co_return 1; }

QCoro::Task<int> throwsAfterSuspending()
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(1);
    co_await timer;
    throw std::runtime_error("late boom");
}

QCoro::Task<int> answers() { co_return 42; }

} // namespace

TEST(TestSupport, RunTaskReturnsValuesAndRethrows)
{
    EXPECT_EQ(zn::test::runTask(answers()), 42);
    EXPECT_THROW(zn::test::runTask(throwsAtOnce()), std::runtime_error);
    EXPECT_THROW(zn::test::runTask(throwsAfterSuspending()), std::runtime_error);
}
