#include "config/app_settings.h"
#include "core/editor_pane/mobile_cluster_scroll_fade_controller.h"
#include "core/editor_pane/page_layout.h"
#include "utils/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zn;

TEST(FixedPagePlacement, CentresTheSheetAndPutsTheTextInsideItsMargins)
{
    AppSettings s;
    s.pageSizeMode = QStringLiteral("fixed");
    s.pageMarginLeftMm = 10;
    s.pageMarginRightMm = 20;
    s.pageMarginTopMm = 30;
    s.pageMarginBottomMm = 40;
    const QMarginsF m = pageMarginsPx(s);
    EXPECT_NEAR(m.left(), 10 * kPxPerMm, 1e-9);
    EXPECT_NEAR(m.right(), 20 * kPxPerMm, 1e-9);
    EXPECT_NEAR(m.top(), 30 * kPxPerMm, 1e-9);
    EXPECT_NEAR(m.bottom(), 40 * kPxPerMm, 1e-9);

    const QSizeF a4 = calculatePageSize(s);
    EXPECT_NEAR(a4.width(), 793.7007874, 1e-6);
    EXPECT_NEAR(a4.height(), 1122.519685, 1e-6);

    // Wide view: centred, whole pixels, space above and below the sheet.
    const FixedPagePlacement wide = placeFixedPage(a4, m, 1200);
    EXPECT_EQ(wide.sheet.left(), std::floor((1200 - a4.width()) / 2));
    EXPECT_EQ(wide.sheet.top(), kPageSpaceAbove);
    EXPECT_EQ(wide.sheet.size(), a4);
    EXPECT_NEAR(wide.padding.left(), wide.sheet.left() + m.left(), 1e-9);
    EXPECT_NEAR(wide.padding.top(), kPageSpaceAbove + m.top(), 1e-9);
    EXPECT_NEAR(wide.padding.bottom(), m.bottom() + kPageSpaceBelow, 1e-9);
    // The text column is the page less its margins.
    EXPECT_NEAR(1200 - wide.padding.left() - wide.padding.right(), a4.width() - m.left() - m.right(), 1e-9);

    // A view narrower than the page: the sheet starts at the left edge, the text keeps the
    // margins inside the view.
    const FixedPagePlacement narrow = placeFixedPage(a4, m, 500);
    EXPECT_EQ(narrow.sheet.left(), 0);
    EXPECT_NEAR(narrow.padding.left(), m.left(), 1e-9);
    EXPECT_NEAR(narrow.padding.right(), m.right(), 1e-9);
}

namespace {

struct FadeStep {
    bool idle;
    double delta;
    qint64 advanceMs; // time that passes after the step
    bool visibleAfter;
};

} // namespace

TEST(MobileClusterScrollFade, HidesOnTheWayDownShowsOnTheWayUpAndAfterRest)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<FadeStep> steps;
        int changes;
    };
    const std::vector<Case> cases = {
        {"small moves change nothing", {{false, 4, 0, true}, {false, -4, 0, true}, {false, nan, 0, true}}, 0},
        {"down hides, up shows", {{false, 4.5, 0, false}, {false, -4.5, 0, true}}, 2},
        {"rest shows it 800 ms later, not sooner",
         {{false, 30, 0, false}, {true, 0, 799, false}, {false, 0, 1, true}},
         2},
        {"scrolling down again cancels the show", {{false, 30, 0, false}, {true, 0, 500, false}, {false, 10, 400, false}},
         1},
        {"a NaN delta keeps it hidden", {{false, 30, 0, false}, {false, nan, 0, false}}, 1},
    };
    for (const Case& c : cases) {
        ManualClock clock;
        int changes = 0;
        {
            MobileClusterScrollFadeController fade(clock);
            fade.onVisibleChanged = [&changes](bool) { ++changes; };
            for (const FadeStep& s : c.steps) {
                fade.handleScroll(s.idle, s.delta);
                clock.advance(s.advanceMs);
                EXPECT_EQ(fade.visible(), s.visibleAfter) << c.name;
            }
            EXPECT_EQ(changes, c.changes) << c.name;
        }
        // The controller took its timer with it.
        EXPECT_EQ(clock.pendingTimers(), 0) << c.name;
    }
}
