#pragma once
#include "models/list_mode.h"
#include <QString>

#include <map>
#include <optional>

namespace zn {

enum class ActivityItem { library, calendar, tags, graph, more };
enum class NavDimension { all, time, tags };
enum class MainView { editor, graph, auren, topics };
enum class ExplorerSubView { main, filter };

// Below this working-screen width the home page takes the narrow arrangement.
inline constexpr double kNarrowLayoutBreakpoint = 635.0;
inline bool isNarrowWidth(double width) { return width < kNarrowLayoutBreakpoint; }

// The full-page screens of the home page, in the order they win.
enum class HomeScreen { startupUnlock, startupSplash, vaultSwitching, autoLocked, vaultGate, mainContent };

struct HomeScreenInputs {
    bool startupPasswordPending = false;
    bool bootstrapping = true;
    bool vaultOpen = false;
    bool vaultSwitching = false;
    bool switchingLabelKnown = false;
    bool autoLocked = false;
};

HomeScreen selectHomeScreen(const HomeScreenInputs& in);
// Stable keys of the screens ("main-content" for the working screen).
QString homeScreenKey(HomeScreen screen);

// The layout and navigation state of the home page, without any view: sidebar, main view,
// focus mode and the navigation dimension with its remembered list modes. Every method
// keeps the rules between the fields; the page renders whatever the fields say.
struct HomeViewState {
    static constexpr double kMinSidebarWidth = 240;
    static constexpr double kMaxSidebarWidth = 800;

    bool sidebarCollapsed = false;
    double sidebarWidth = 380;
    ActivityItem activity = ActivityItem::library;
    ExplorerSubView explorerSubView = ExplorerSubView::main;
    bool searchBarHidden = false;
    bool isNarrowLayout = false;
    bool narrowTopicsOpen = false;

    MainView mainView = MainView::editor;
    bool graphViewBuilt = false;
    bool topicsViewBuilt = false;
    std::optional<bool> sidebarBeforeView;
    bool focusMode = false;
    std::optional<bool> sidebarBeforeFocus;

    NavDimension navDimension = NavDimension::all;
    ListMode listMode = ListMode::titles;
    std::map<NavDimension, ListMode> listModeByDimension;

    void setSidebarWidth(double width);
    // Returns true when the arrangement changed. Becoming narrow closes the pane.
    bool applyWidth(double width);
    // False when nothing changed (already shown, or a view that needs a vault without one).
    bool switchMainView(MainView view, bool vaultOpen);
    void restoreSidebarAfterView();
    void toggleFocusMode();
    // The collapse handle: opening the sidebar this way also ends focus mode.
    void toggleSidebarFromHandle();
    // False when the dimension was already current (nothing to save then).
    bool switchToDimension(NavDimension dimension);
    void toggleFilterPanel();
    // Unlock, lock or switch of the vault: back to the editor with the sidebar as it was.
    void resetForVaultBoundary();

    static ListMode defaultListMode(NavDimension dimension);
    static NavDimension dimensionOf(ActivityItem activity);
};

} // namespace zn
