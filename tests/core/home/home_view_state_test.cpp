#include "core/home/home_view_state.h"

#include <gtest/gtest.h>

using namespace zn;

TEST(HomeScreenSelection, FirstMatchingScreenWins)
{
    struct Case {
        HomeScreenInputs in;
        HomeScreen screen;
    };
    const Case cases[] = {
        // A pending start-up password wins even while a vault is switching.
        {{.startupPasswordPending = true, .bootstrapping = true, .vaultSwitching = true, .switchingLabelKnown = true},
         HomeScreen::startupUnlock},
        {{.bootstrapping = true, .vaultOpen = false}, HomeScreen::startupSplash},
        {{.bootstrapping = true, .vaultOpen = true}, HomeScreen::mainContent},
        {{.bootstrapping = false, .vaultOpen = true, .vaultSwitching = true, .switchingLabelKnown = true},
         HomeScreen::vaultSwitching},
        {{.bootstrapping = false, .vaultOpen = true, .vaultSwitching = true, .switchingLabelKnown = false},
         HomeScreen::mainContent},
        {{.bootstrapping = false, .vaultOpen = true, .autoLocked = true}, HomeScreen::autoLocked},
        {{.bootstrapping = false, .vaultOpen = false}, HomeScreen::vaultGate},
    };
    for (const Case& c : cases)
        EXPECT_EQ(selectHomeScreen(c.in), c.screen) << homeScreenKey(c.screen).toStdString();
    EXPECT_EQ(homeScreenKey(HomeScreen::mainContent), QStringLiteral("main-content"));
}

TEST(HomeViewState, ArrangementChangesAtTheBreakpointAndNarrowStartsClosed)
{
    HomeViewState s;
    EXPECT_FALSE(s.applyWidth(635.0)); // 635 is still wide
    EXPECT_FALSE(s.isNarrowLayout);
    EXPECT_TRUE(s.applyWidth(634.9));
    EXPECT_TRUE(s.isNarrowLayout);
    EXPECT_TRUE(s.sidebarCollapsed);
    s.sidebarCollapsed = false; // the pane opened, then the window grows
    EXPECT_TRUE(s.applyWidth(900));
    EXPECT_FALSE(s.isNarrowLayout);
    EXPECT_FALSE(s.sidebarCollapsed); // leaving keeps the flag

    s.setSidebarWidth(10);
    EXPECT_EQ(s.sidebarWidth, 240);
    s.setSidebarWidth(5000);
    EXPECT_EQ(s.sidebarWidth, 800);
}

TEST(HomeViewState, LeavingTheEditorPutsTheSidebarAwayAndReturningBringsItBack)
{
    HomeViewState s;
    EXPECT_FALSE(s.switchMainView(MainView::graph, /*vaultOpen=*/false));
    EXPECT_FALSE(s.switchMainView(MainView::auren, true));
    EXPECT_EQ(s.mainView, MainView::editor);

    EXPECT_TRUE(s.switchMainView(MainView::graph, true));
    EXPECT_TRUE(s.sidebarCollapsed);
    EXPECT_TRUE(s.graphViewBuilt);
    EXPECT_TRUE(s.switchMainView(MainView::topics, true));
    EXPECT_TRUE(s.sidebarCollapsed);
    EXPECT_TRUE(s.graphViewBuilt); // kept while hidden
    EXPECT_TRUE(s.switchMainView(MainView::editor, false)); // the editor needs no vault
    EXPECT_FALSE(s.sidebarCollapsed);
    EXPECT_FALSE(s.sidebarBeforeView.has_value());

    // Focus mode from the graph returns to the editor; leaving it shows the sidebar as it
    // was before the graph opened.
    s.switchMainView(MainView::graph, true);
    s.toggleFocusMode();
    EXPECT_EQ(s.mainView, MainView::editor);
    EXPECT_TRUE(s.focusMode);
    EXPECT_TRUE(s.sidebarCollapsed);
    s.toggleFocusMode();
    EXPECT_FALSE(s.focusMode);
    EXPECT_FALSE(s.sidebarCollapsed);

    // Opening the sidebar by its handle ends focus mode.
    s.toggleFocusMode();
    s.toggleSidebarFromHandle();
    EXPECT_FALSE(s.focusMode);
    EXPECT_FALSE(s.sidebarCollapsed);

    s.switchMainView(MainView::topics, true);
    s.resetForVaultBoundary();
    EXPECT_EQ(s.mainView, MainView::editor);
    EXPECT_FALSE(s.topicsViewBuilt);
    EXPECT_FALSE(s.sidebarCollapsed);
}

TEST(HomeViewState, DimensionsRememberTheirListModes)
{
    HomeViewState s;
    EXPECT_FALSE(s.switchToDimension(NavDimension::all)); // nothing to save
    EXPECT_TRUE(s.switchToDimension(NavDimension::time));
    EXPECT_EQ(s.listMode, ListMode::calendar);
    s.listModeByDimension[NavDimension::tags] = ListMode::cardGrid;
    EXPECT_TRUE(s.switchToDimension(NavDimension::tags));
    EXPECT_EQ(s.listMode, ListMode::cardGrid);
    EXPECT_TRUE(s.switchToDimension(NavDimension::all));
    EXPECT_EQ(s.listMode, ListMode::titles);

    s.toggleFilterPanel();
    s.toggleFilterPanel();
    EXPECT_EQ(s.explorerSubView, ExplorerSubView::main);
}
