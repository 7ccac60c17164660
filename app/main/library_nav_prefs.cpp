#include "main/library_nav_prefs.h"

#include "config/settings_service.h"
#include "core/home/home_view_state.h"
#include "utils/log_categories.h"
#include "widgets/home/home_page.h"
#include "widgets/library/focus_stack.h"
#include "widgets/library/library_sidebar.h"

#include <QTimer>

#include <nlohmann/json.hpp>

namespace zn {
namespace {

const char* const kActivityNames[] = {"library", "calendar", "tags", "graph", "more"};
const char* const kDimensionNames[] = {"all", "time", "tags"};

QString activityName(ActivityItem a) { return QString::fromLatin1(kActivityNames[int(a)]); }
QString dimensionName(NavDimension d) { return QString::fromLatin1(kDimensionNames[int(d)]); }

template <typename E, size_t N>
std::optional<E> byName(const QString& name, const char* const (&names)[N])
{
    for (size_t i = 0; i < N; ++i)
        if (name == QLatin1String(names[i]))
            return E(i);
    return std::nullopt;
}

} // namespace

LibraryNavPrefs::LibraryNavPrefs(SettingsService* settings, HomePage* page, LibrarySidebar* sidebar, QObject* parent)
    : QObject(parent), _settings(settings), _page(page), _sidebar(sidebar), _welcomeCollapse(new QTimer(this)),
      _crossDay(new QTimer(this))
{
    _welcomeCollapse->setSingleShot(true);
    _welcomeCollapse->setInterval(kWelcomeAutoCollapseMs);
    connect(_welcomeCollapse, &QTimer::timeout, this, &LibraryNavPrefs::collapseWelcomePanel);
    _crossDay->setInterval(kCrossDayCheckMs);
    connect(_crossDay, &QTimer::timeout, this, &LibraryNavPrefs::checkForNewDay);
    if (_sidebar && _page) {
        // Destinations that switch the dimension (Calendar, Library) bring their list body.
        connect(_page, &HomePage::viewStateChanged, this, [this] {
            const ListMode mode = _page->viewState().listMode;
            const bool shown = mode == ListMode::titles || mode == ListMode::cardGrid || mode == ListMode::dateTree ||
                               mode == ListMode::flat || mode == ListMode::calendar;
            if (_sidebar && shown && mode != _sidebar->listMode())
                _sidebar->setListMode(mode);
        });
    }
    if (_sidebar) {
        connect(_sidebar, &LibrarySidebar::welcomeCollapseRequested, this, &LibraryNavPrefs::collapseWelcomePanel);
        // The fold is stored once the user has set it; until then the welcome panel may show.
        connect(_sidebar->focusStack(), &FocusStack::collapsedChanged, this, [this](bool collapsed) {
            _prefs.focusStackCollapsed = collapsed;
            requestSave();
        });
    }
    if (_sidebar && _page)
        connect(_sidebar, &LibrarySidebar::listModeChanged, this, [this](ListMode mode) {
            if (!_page)
                return;
            _page->updateViewState([mode](HomeViewState& v) {
                v.listMode = mode;
                v.listModeByDimension[v.navDimension] = mode;
            });
            requestSave();
        });
}

NavPrefs LibraryNavPrefs::fromView(NavPrefs base, const HomeViewState& view)
{
    base.lastDimension = dimensionName(view.navDimension);
    base.lastActivity = activityName(view.activity);
    base.viewPrefs.clear();
    for (const auto& [dimension, mode] : view.listModeByDimension)
        base.viewPrefs[dimensionName(dimension)] = mode;
    base.searchBarHidden = view.searchBarHidden;
    base.sidebarCollapsed = view.sidebarCollapsed;
    base.sidebarWidth = view.sidebarWidth;
    return base;
}

void LibraryNavPrefs::applyToView(const NavPrefs& prefs, HomeViewState& view)
{
    view.listModeByDimension.clear();
    for (const auto& [dimension, mode] : prefs.viewPrefs)
        if (auto d = byName<NavDimension>(dimension, kDimensionNames))
            view.listModeByDimension[*d] = mode;
    // The activity decides the dimension; the stored dimension only stands in without one.
    std::optional<ActivityItem> activity;
    if (prefs.lastActivity)
        activity = byName<ActivityItem>(*prefs.lastActivity, kActivityNames);
    NavDimension dimension = byName<NavDimension>(prefs.lastDimension, kDimensionNames).value_or(NavDimension::all);
    // The graph and More are not places to come back to: the library stands in.
    if (activity == ActivityItem::graph || activity == ActivityItem::more)
        activity = ActivityItem::library;
    if (activity) {
        view.activity = *activity;
        dimension = HomeViewState::dimensionOf(*activity);
    } else if (dimension == NavDimension::time) {
        view.activity = ActivityItem::calendar;
    } else if (dimension == NavDimension::tags) {
        view.activity = ActivityItem::tags;
    }
    view.navDimension = dimension;
    auto remembered = view.listModeByDimension.find(dimension);
    view.listMode = remembered != view.listModeByDimension.end() ? remembered->second : HomeViewState::defaultListMode(dimension);
    view.searchBarHidden = prefs.searchBarHidden;
    view.sidebarCollapsed = prefs.sidebarCollapsed;
    view.setSidebarWidth(prefs.sidebarWidth);
}

QCoro::Task<void> LibraryNavPrefs::load()
{
    QPointer<LibraryNavPrefs> self(this);
    auto read = _settings->loadUiAndEditor();
    const std::optional<SettingsService::Json> section = co_await read;
    if (!self || !_page)
        co_return;
    _loaded = true;
    // Nothing stored yet: the page keeps its defaults and no welcome panel is scheduled.
    if (!section || !section->contains("navPrefs"))
        co_return;
    _prefs = NavPrefs::fromJson((*section)["navPrefs"]);
    const NavPrefs prefs = _prefs;
    _page->updateViewState([&prefs](HomeViewState& v) { applyToView(prefs, v); });
    if (_sidebar) {
        if (_page->viewState().navDimension == NavDimension::all)
            _sidebar->setListMode(_page->viewState().listMode);
        if (prefs.focusStackCollapsed)
            _sidebar->focusStack()->setCollapsed(*prefs.focusStackCollapsed);
    }
    if (!welcomeEnabled())
        co_return;
    if (prefs.lastWelcomePanelDate != todayText() && !prefs.focusStackCollapsed)
        showWelcomePanel();
    _crossDay->start();
}

void LibraryNavPrefs::start()
{
    if (_started)
        return;
    _started = true;
    [](QPointer<LibraryNavPrefs> self) -> QCoro::Task<void> {
        if (!self)
            co_return;
        auto task = self->load();
        co_await task;
    }(QPointer<LibraryNavPrefs>(this));
}

bool LibraryNavPrefs::welcomeEnabled() const { return _page && _page->settings().enableWelcomePanel; }

QString LibraryNavPrefs::todayText() const { return _today().toString(QStringLiteral("yyyy-MM-dd")); }

void LibraryNavPrefs::showWelcomePanel()
{
    _prefs.lastWelcomePanelDate = todayText();
    if (_sidebar)
        _sidebar->setWelcomePanelActive(true);
    _welcomeCollapse->start();
    requestSave();
}

void LibraryNavPrefs::collapseWelcomePanel()
{
    _welcomeCollapse->stop();
    if (_sidebar)
        _sidebar->setWelcomePanelActive(false);
}

void LibraryNavPrefs::checkForNewDay()
{
    if (!welcomeEnabled()) {
        // Switched off in the settings: gone for good.
        _crossDay->stop();
        collapseWelcomePanel();
        return;
    }
    if (_prefs.lastWelcomePanelDate != todayText())
        showWelcomePanel();
}

QCoro::Task<void> LibraryNavPrefs::save()
{
    if (!_page || !_loaded)
        co_return; // nothing restored yet: writing now would drop what the file holds
    _prefs = fromView(_prefs, _page->viewState());
    SettingsService::Json patch = SettingsService::Json::object();
    patch["navPrefs"] = _prefs.toJson();
    auto write = _settings->saveUiAndEditor(patch);
    if (!co_await write)
        qCWarning(lcLibrary) << "[NavPrefs] could not save the navigation preferences";
}

void LibraryNavPrefs::requestSave()
{
    [](QPointer<LibraryNavPrefs> self) -> QCoro::Task<void> {
        if (!self)
            co_return;
        auto task = self->save();
        co_await task;
    }(QPointer<LibraryNavPrefs>(this));
}

LibraryNavPrefs* installLibraryNavPrefs(SettingsService* settings, HomePage* page, LibrarySidebar* sidebar, QObject* owner)
{
    auto* prefs = new LibraryNavPrefs(settings, page, sidebar, owner);
    HomePage::Hooks hooks = page->hooks();
    QPointer<LibraryNavPrefs> guard(prefs);
    hooks.saveNavPrefs = [guard] {
        if (guard)
            guard->requestSave();
    };
    page->setHooks(std::move(hooks));
    return prefs;
}

} // namespace zn
