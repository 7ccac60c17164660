#include "main/library_nav_prefs.h"

#include "config/settings_service.h"
#include "core/home/home_view_state.h"
#include "utils/log_categories.h"
#include "widgets/home/home_page.h"
#include "widgets/library/library_sidebar.h"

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
    : QObject(parent), _settings(settings), _page(page), _sidebar(sidebar)
{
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
    if (section && section->contains("navPrefs"))
        _prefs = NavPrefs::fromJson((*section)["navPrefs"]);
    _loaded = true;
    const NavPrefs prefs = _prefs;
    _page->updateViewState([&prefs](HomeViewState& v) { applyToView(prefs, v); });
    if (_sidebar && _page->viewState().navDimension == NavDimension::all)
        _sidebar->setListMode(_page->viewState().listMode);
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
    // After the page's own start steps, which set the navigation defaults.
    QMetaObject::invokeMethod(prefs, [guard] {
        [](QPointer<LibraryNavPrefs> self) -> QCoro::Task<void> {
            if (!self)
                co_return;
            auto task = self->load();
            co_await task;
        }(guard);
    }, Qt::QueuedConnection);
    return prefs;
}

} // namespace zn
