#include "config/app_settings.h"
#include "main/window_layout.h"

#include <gtest/gtest.h>

using namespace zn;

namespace {

TEST(WindowLayoutTest, ASavedLayoutIsFittedIntoTheArea)
{
    struct Case {
        std::optional<double> x, y, w, h;
        QSizeF area;
        std::optional<QRect> want;
    };
    const Case cases[] = {
        {0, 0, 2000, 1400, {1200, 800}, QRect(0, 0, 1140, 760)},     // clamped to 95 % of the area
        {-500, 50, 300, 400, {1200, 800}, QRect(450, 200, 300, 400)}, // mostly off to the left: centred
        {100, 750, 600, 400, {1200, 800}, QRect(300, 200, 600, 400)}, // too low: centred
        {100, -10, 600, 400, {1200, 800}, QRect(100, 0, 600, 400)},   // a little above: pulled down
        {100, 380, 600, 400, {1200, 800}, QRect(100, 360, 600, 400)}, // bottom kept 40 px clear
        {0, 0, 200, 200, {1200, 800}, std::nullopt},                  // too small to restore
        {0, 0, std::nullopt, 400, {1200, 800}, std::nullopt},
        {0, 0, 800, 600, {0, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        AppSettings s;
        s.mainWindowX = c.x;
        s.mainWindowY = c.y;
        s.mainWindowWidth = c.w;
        s.mainWindowHeight = c.h;
        EXPECT_EQ(fittedWindowRect(s, c.area), c.want) << c.x.value_or(-1) << "," << c.y.value_or(-1);
    }
    AppSettings off;
    off.rememberWindowLayout = false;
    off.mainWindowWidth = 800;
    off.mainWindowHeight = 600;
    EXPECT_EQ(fittedWindowRect(off, {1200, 800}), std::nullopt);
}

} // namespace
