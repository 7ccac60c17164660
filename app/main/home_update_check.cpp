#include "main/home_update_check.h"

#include "config/kx_config.h"
#include "core/distribution_channel.h"
#include "main/notes_app.h"
#include "widgets/home/home_page.h"

#include <QPointer>

namespace zn {

namespace {

QCoro::Task<UpdatePrefs> prefsOf(QPointer<NotesApp> app)
{
    UpdatePrefs prefs;
    if (app) {
        prefs.autoCheckUpdates = app->settings().autoCheckUpdates;
        prefs.lastUpdateCheckMs = app->settings().lastUpdateCheckMs;
    }
    co_return prefs;
}

QCoro::Task<void> storeLastCheck(QPointer<NotesApp> app, qint64 ms)
{
    if (!app)
        co_return;
    // Into the settings as they stand now, so a change made meanwhile is kept.
    AppSettings settings = app->settings();
    settings.lastUpdateCheckMs = ms;
    app->updateFullSettings(settings);
}

} // namespace

UpdateService* wireUpdateCheck(NotesApp* app, FeedFetcher fetch)
{
    QPointer<NotesApp> guard(app);
    UpdateService::Options options;
    options.feedUrl = QUrl(kUpdateFeedUrl());
    options.localBuild = UpdateService::buildNumberFromText(AppConfig::buildNumber);
    options.fetch = std::move(fetch);
    options.loadPrefs = [guard] { return prefsOf(guard); };
    options.saveLastCheckMs = [guard](qint64 ms) { return storeLastCheck(guard, ms); };
    auto* service = new UpdateService(std::move(options), app);
    HomePage::Hooks hooks = app->homePage()->hooks();
    QPointer<UpdateService> check(service);
    hooks.checkForUpdates = [check] {
        if (check)
            check->checkForUpdate();
    };
    app->homePage()->setHooks(std::move(hooks));
    return service;
}

} // namespace zn
