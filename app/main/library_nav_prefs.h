#pragma once
#include "services/library/library_files.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QCoro/QCoroTask>

#include <functional>

class QTimer;

namespace zn {

class HomePage;
class LibrarySidebar;
class SettingsService;
struct HomeViewState;

// The sidebar's navigation preferences between the home page, the library sidebar and the
// settings file ("navPrefs" of "ui_editor"): restored once at start, written whole after
// every change. Values this program does not show yet are carried over as they were read.
// It also keeps the daily welcome panel's schedule: shown on the day's first start (unless
// the user ever set the focus area's fold), folded after five minutes, shown again when a
// new day begins while the program runs.
class LibraryNavPrefs : public QObject {
    Q_OBJECT
public:
    // None is owned; the settings service outlives this object.
    LibraryNavPrefs(SettingsService* settings, HomePage* page, LibrarySidebar* sidebar, QObject* parent = nullptr);

    static constexpr int kWelcomeAutoCollapseMs = 300 * 1000;
    static constexpr int kCrossDayCheckMs = 60 * 1000;

    QCoro::Task<void> load();
    QCoro::Task<void> save();
    // Fire and forget, for hooks.
    void requestSave();
    // Starts the restore (once the application settings are known).
    void start();
    bool loaded() const { return _loaded; }
    const NavPrefs& prefs() const { return _prefs; }

    // The local date; tests step it.
    void setToday(std::function<QDate()> today) { _today = std::move(today); }
    void collapseWelcomePanel();
    void checkForNewDay();
    QTimer* welcomeCollapseTimer() const { return _welcomeCollapse; }
    QTimer* crossDayTimer() const { return _crossDay; }

    static NavPrefs fromView(NavPrefs base, const HomeViewState& view);
    static void applyToView(const NavPrefs& prefs, HomeViewState& view);

private:
    bool welcomeEnabled() const;
    QString todayText() const;
    void showWelcomePanel();

    SettingsService* _settings;
    QPointer<HomePage> _page;
    QPointer<LibrarySidebar> _sidebar;
    NavPrefs _prefs;
    bool _loaded = false;
    bool _started = false;
    std::function<QDate()> _today = [] { return QDate::currentDate(); };
    QTimer* _welcomeCollapse;
    QTimer* _crossDay;
};

// Makes the preferences object (a child of `owner`) and hooks its save into the page; the
// caller starts the restore once the application settings are loaded.
LibraryNavPrefs* installLibraryNavPrefs(SettingsService* settings, HomePage* page, LibrarySidebar* sidebar, QObject* owner);

} // namespace zn
