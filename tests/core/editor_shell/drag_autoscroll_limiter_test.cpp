#include "core/editor_shell/drag_autoscroll_limiter.h"

#include <gtest/gtest.h>

using namespace zn;

TEST(DragAutoScrollLimiter, CapsJumpsToSixHundredPixelsPerSecondWhileAPointerIsDown)
{
    qint64 now = 1'000'000;
    DragAutoScrollLimiter limiter([&now] { return now; });
    EXPECT_DOUBLE_EQ(limiter.jump(0, 1000), 1000); // no pointer down: exact

    limiter.beginPointerDrag();
    EXPECT_NEAR(limiter.jump(0, 1000), 2.5, 0.01); // the first jump counts as one 240 Hz frame
    now += 16'000;
    EXPECT_NEAR(limiter.jump(100, 1100), 109.6, 1e-9);
    now += 100'000;
    EXPECT_NEAR(limiter.jump(100, 1100), 119.8, 1e-9); // at most one 30 Hz frame
    now += 16'000;
    EXPECT_NEAR(limiter.jump(500, -500), 490.4, 1e-9); // upwards by the same amount
    now += 16'000;
    EXPECT_DOUBLE_EQ(limiter.jump(10, 12), 12); // small jumps are never cut

    limiter.endPointerDrag();
    EXPECT_DOUBLE_EQ(limiter.jump(0, 1000), 1000);
    limiter.beginPointerDrag();
    EXPECT_NEAR(limiter.jump(0, 1000), 2.5, 0.01); // timing restarted with the new drag
}
