#include "core/home/home_view_state.h"

#include <algorithm>

namespace zn {

HomeScreen selectHomeScreen(const HomeScreenInputs& in)
{
    if (in.startupPasswordPending)
        return HomeScreen::startupUnlock;
    if (in.bootstrapping && !in.vaultOpen)
        return HomeScreen::startupSplash;
    if (in.vaultSwitching && in.switchingLabelKnown)
        return HomeScreen::vaultSwitching;
    if (in.autoLocked)
        return HomeScreen::autoLocked;
    if (!in.vaultOpen)
        return HomeScreen::vaultGate;
    return HomeScreen::mainContent;
}

QString homeScreenKey(HomeScreen screen)
{
    switch (screen) {
    case HomeScreen::startupUnlock:
        return QStringLiteral("startup-unlock");
    case HomeScreen::startupSplash:
        return QStringLiteral("startup-splash");
    case HomeScreen::vaultSwitching:
        return QStringLiteral("vault-switching");
    case HomeScreen::autoLocked:
        return QStringLiteral("auto-locked");
    case HomeScreen::vaultGate:
        return QStringLiteral("vault-gate");
    case HomeScreen::mainContent:
        break;
    }
    return QStringLiteral("main-content");
}

void HomeViewState::setSidebarWidth(double width)
{
    sidebarWidth = std::clamp(width, kMinSidebarWidth, kMaxSidebarWidth);
}

bool HomeViewState::applyWidth(double width)
{
    const bool narrow = isNarrowWidth(width);
    if (narrow == isNarrowLayout)
        return false;
    isNarrowLayout = narrow;
    if (narrow)
        sidebarCollapsed = true;
    return true;
}

bool HomeViewState::switchMainView(MainView view, bool vaultOpen)
{
    if (view == mainView)
        return false;
    if (view != MainView::editor && (!vaultOpen || view == MainView::auren))
        return false;
    if (view == MainView::graph)
        graphViewBuilt = true;
    if (view == MainView::topics)
        topicsViewBuilt = true;
    if (mainView == MainView::editor) {
        sidebarBeforeView = sidebarCollapsed;
        sidebarCollapsed = true;
    }
    if (view == MainView::editor)
        restoreSidebarAfterView();
    mainView = view;
    return true;
}

void HomeViewState::restoreSidebarAfterView()
{
    if (!sidebarBeforeView)
        return;
    sidebarCollapsed = *sidebarBeforeView;
    sidebarBeforeView.reset();
}

void HomeViewState::toggleFocusMode()
{
    if (focusMode) {
        focusMode = false;
        if (sidebarBeforeFocus)
            sidebarCollapsed = *sidebarBeforeFocus;
        return;
    }
    if (mainView != MainView::editor) {
        mainView = MainView::editor;
        restoreSidebarAfterView();
    }
    sidebarBeforeFocus = sidebarCollapsed;
    sidebarCollapsed = true;
    focusMode = true;
}

void HomeViewState::toggleSidebarFromHandle()
{
    sidebarCollapsed = !sidebarCollapsed;
    if (!sidebarCollapsed)
        focusMode = false;
}

bool HomeViewState::switchToDimension(NavDimension dimension)
{
    if (dimension == navDimension)
        return false;
    navDimension = dimension;
    const auto it = listModeByDimension.find(dimension);
    listMode = it != listModeByDimension.end() ? it->second : defaultListMode(dimension);
    return true;
}

void HomeViewState::toggleFilterPanel()
{
    explorerSubView = explorerSubView == ExplorerSubView::filter ? ExplorerSubView::main : ExplorerSubView::filter;
}

void HomeViewState::resetForVaultBoundary()
{
    restoreSidebarAfterView();
    mainView = MainView::editor;
    graphViewBuilt = false;
    topicsViewBuilt = false;
    narrowTopicsOpen = false;
}

ListMode HomeViewState::defaultListMode(NavDimension dimension)
{
    switch (dimension) {
    case NavDimension::time:
        return ListMode::calendar;
    case NavDimension::tags:
        return ListMode::tagTree;
    case NavDimension::all:
        break;
    }
    return ListMode::titles;
}

NavDimension HomeViewState::dimensionOf(ActivityItem activity)
{
    if (activity == ActivityItem::calendar)
        return NavDimension::time;
    if (activity == ActivityItem::tags)
        return NavDimension::tags;
    return NavDimension::all;
}

} // namespace zn
