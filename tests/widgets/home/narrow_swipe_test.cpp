#include "core/home/narrow_swipe.h"

#include <gtest/gtest.h>

using namespace zn;
using O = NarrowSwipe::Outcome;

TEST(NarrowSwipe, ALeftEdgeDragFollowsThePointerAndOpensPastFortyPercent)
{
    NarrowSwipe s;
    // 39 pixels from the edge follows the pointer; 41 does not.
    s.startOnScreen(39, 400, false, false);
    EXPECT_TRUE(s.fromLeftEdge());
    EXPECT_DOUBLE_EQ(s.updateOnScreen(100, 400, 0), 0.25);
    EXPECT_DOUBLE_EQ(s.updateOnScreen(-50, 400, 0.25), 0.25); // leftwards moves leave it
    EXPECT_DOUBLE_EQ(s.updateOnScreen(900, 400, 0.5), 1.0);
    s.startOnScreen(41, 400, false, false);
    EXPECT_FALSE(s.fromLeftEdge());
    EXPECT_DOUBLE_EQ(s.updateOnScreen(100, 400, 0), 0.0);
    // An open toolbox takes no edge drag.
    s.startOnScreen(5, 400, true, false);
    EXPECT_FALSE(s.fromLeftEdge());

    struct Case {
        double velocity, value;
        O out;
    };
    const Case ends[] = {{0, 0.41, O::openPane}, {0, 0.39, O::settleClosed}, {301, 0.05, O::openPane}, {300, 0.05, O::settleClosed}};
    for (const Case& c : ends) {
        s.startOnLeftStrip();
        EXPECT_EQ(s.endOnScreen(c.velocity, c.value), c.out) << c.velocity << " " << c.value;
        EXPECT_FALSE(s.fromLeftEdge()); // cleared at every end
    }
}

TEST(NarrowSwipe, ARightEdgeFlingTogglesTheToolboxUnlessThePenIsOn)
{
    NarrowSwipe s;
    s.startOnScreen(350, 400, false, false); // within 55 of the right edge
    EXPECT_EQ(s.endOnScreen(-250, 0), O::toggleToolbox);
    s.startOnScreen(350, 400, false, true);
    EXPECT_EQ(s.endOnScreen(-250, 0), O::none);
    s.startOnScreen(340, 400, false, false);
    EXPECT_EQ(s.endOnScreen(-250, 0), O::none);
    s.startOnScreen(350, 400, false, false);
    EXPECT_EQ(s.endOnScreen(-150, 0), O::none); // too slow
}

TEST(NarrowSwipe, ThePaneStripClosesUnderSixtyPercentOrOnAFastFling)
{
    EXPECT_DOUBLE_EQ(NarrowSwipe::updateOnPaneStrip(-100, 400, 1.0), 0.75);
    EXPECT_DOUBLE_EQ(NarrowSwipe::updateOnPaneStrip(100, 400, 0.9), 1.0);
    EXPECT_EQ(NarrowSwipe::endOnPaneStrip(0, 0.59), O::closePane);
    EXPECT_EQ(NarrowSwipe::endOnPaneStrip(0, 0.61), O::settleOpen);
    EXPECT_EQ(NarrowSwipe::endOnPaneStrip(-301, 0.95), O::closePane);
}
