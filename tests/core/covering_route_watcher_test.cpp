#include "core/navigation/covering_route_watcher.h"
#include "core/refs/ref_mode.h"

#include <gtest/gtest.h>

using namespace zn;

namespace {

int a, b, c, d; // addresses serve as route ids
const NavRoute home{&a, RouteKind::page, true};

} // namespace

TEST(CoveringRouteWatcher, DialogsAndPagesCoverMenusDoNot)
{
    CoveringRouteWatcher w;
    std::vector<bool> coveredSignals;
    QObject::connect(&w, &CoveringRouteWatcher::coveredChanged, [&](bool v) { coveredSignals.push_back(v); });

    w.didPush(home, nullptr);
    EXPECT_FALSE(w.covered()) << "the navigation's first route is the home screen";

    const NavRoute menu{&b, RouteKind::popupMenu};
    const NavRoute dropdown{&c, RouteKind::dropdown};
    w.didPush(menu, &home);
    w.didPush(dropdown, &menu);
    EXPECT_FALSE(w.covered());
    w.didPop(dropdown, &menu);
    w.didPop(menu, &home);

    const NavRoute page{&b, RouteKind::page};
    const NavRoute dialog{&c, RouteKind::dialog};
    w.didPush(page, &home);
    w.didPush(dialog, &page);
    EXPECT_EQ(w.count(), 2);
    w.didPop(dialog, &page);
    EXPECT_EQ(w.count(), 1);
    EXPECT_TRUE(w.covered());

    const NavRoute otherPage{&d, RouteKind::page};
    w.didReplace(&otherPage, &page);
    EXPECT_EQ(w.count(), 1);

    w.didPop(otherPage, &home);
    EXPECT_FALSE(w.covered());
    EXPECT_EQ(w.count(), 0);
    EXPECT_EQ(coveredSignals, (std::vector<bool>{true, false}));
}

TEST(CoveringRouteWatcher, PushWithoutRouteBelowDoesNotCount)
{
    CoveringRouteWatcher w;
    w.didPush(NavRoute{&b, RouteKind::dialog}, nullptr);
    EXPECT_FALSE(w.covered());
    // A replacement has no such condition.
    const NavRoute sheet{&c, RouteKind::bottomSheet};
    w.didReplace(&sheet, nullptr);
    EXPECT_EQ(w.count(), 1);
}

TEST(RefMode, TextFormsNameTheEnumeration)
{
    EXPECT_EQ(refModeToText(RefMode::reference), "RefMode.reference");
    EXPECT_EQ(refModeToText(RefMode::embed), "RefMode.embed");
    EXPECT_EQ(refPreviewToText(RefPreview::title), "RefPreview.title");
    EXPECT_EQ(refPreviewToText(RefPreview::snippet), "RefPreview.snippet");
    EXPECT_EQ(refPreviewToText(RefPreview::full), "RefPreview.full");
}
