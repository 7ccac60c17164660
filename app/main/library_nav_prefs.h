#pragma once
#include "services/library/library_files.h"

#include <QObject>
#include <QPointer>
#include <QCoro/QCoroTask>

namespace zn {

class HomePage;
class LibrarySidebar;
class SettingsService;
struct HomeViewState;

// The sidebar's navigation preferences between the home page, the library sidebar and the
// settings file ("navPrefs" of "ui_editor"): restored once at start, written whole after
// every change. Values this program does not show yet are carried over as they were read.
class LibraryNavPrefs : public QObject {
    Q_OBJECT
public:
    // None is owned; the settings service outlives this object.
    LibraryNavPrefs(SettingsService* settings, HomePage* page, LibrarySidebar* sidebar, QObject* parent = nullptr);

    QCoro::Task<void> load();
    QCoro::Task<void> save();
    // Fire and forget, for hooks.
    void requestSave();

    static NavPrefs fromView(NavPrefs base, const HomeViewState& view);
    static void applyToView(const NavPrefs& prefs, HomeViewState& view);

private:
    SettingsService* _settings;
    QPointer<HomePage> _page;
    QPointer<LibrarySidebar> _sidebar;
    NavPrefs _prefs;
    bool _loaded = false;
};

// Makes the preferences object (a child of `owner`), hooks its save into the page and
// starts the restore.
LibraryNavPrefs* installLibraryNavPrefs(SettingsService* settings, HomePage* page, LibrarySidebar* sidebar, QObject* owner);

} // namespace zn
