#include "config/window_geometry.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zn;

TEST(WindowGeometry, InitialSizeFollowsScreen)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        std::optional<QSizeF> screen;
        QSize expected;
    } cases[] = {
        {std::nullopt, {1200, 800}},
        {QSizeF(1000, 700), {850, 595}},
        {QSizeF(2560, 1440), {1200, 800}},
        {QSizeF(790, 600), {1200, 800}},   // 85 % of the width is below 680
        {QSizeF(1000, 560), {1200, 800}},  // 85 % of the height is below 480
        {QSizeF(800, 565), {680, 480}},    // exactly at the minimum
        {QSizeF(nan, 900), {1200, 800}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(initialMainWindowSize(c.screen), c.expected)
            << (c.screen ? c.screen->width() : -1) << "x" << (c.screen ? c.screen->height() : -1);
}
