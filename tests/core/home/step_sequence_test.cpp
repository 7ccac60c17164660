#include "core/home/step_sequence.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace zn;

TEST(StepSequence, RunsFilledStepsInTheFixedOrderPastAFailingOne)
{
    StepSequence steps({"first", "second", "third", "fourth"});
    QStringList log;
    // Filled out of order: the sequence, not the filling, sets the order.
    steps.fill("fourth", [&] { log << "fourth"; });
    steps.fill("first", [&] { log << "first"; });
    steps.fill("second", [&] {
        log << "second";
        throw std::runtime_error("service failed");
    });
    EXPECT_THROW(steps.fill("fifth", [] {}), std::invalid_argument);
    EXPECT_FALSE(steps.isFilled("third"));

    EXPECT_EQ(steps.run(), (QStringList{"first", "second", "fourth"}));
    EXPECT_EQ(log, (QStringList{"first", "second", "fourth"}));
}

TEST(StepSequence, HomeOrdersStartAfterFrameStepsInCallbackOrder)
{
    EXPECT_EQ(homeAfterFirstFrameStepNames(), (QStringList{"bootstrap", "templates", "warmUp", "bindCommands"}));
    const QStringList& start = homeStartStepNames();
    EXPECT_LT(start.indexOf("adoptSettings"), start.indexOf("loadNavPrefs"));
    EXPECT_LT(start.indexOf("lifecycleObserver"), start.indexOf("globalKeyHandler"));
    const QStringList& stop = homeStopStepNames();
    EXPECT_LT(stop.indexOf("flushPrimaryJson"), stop.indexOf("disposeSaveManager"));
    EXPECT_EQ(stop.last(), QStringLiteral("cleanupWindowRegistry"));
}
