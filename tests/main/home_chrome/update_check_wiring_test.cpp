// The main window's update check follows its settings: off means no fetch, and a fetch
// stores its time in them.
#include "main/home_update_check.h"
#include "main/notes_app.h"
#include "widgets/home/home_page.h"
#include "widgets/vault/ui_events.h"

#include <gtest/gtest.h>

using namespace zn;

namespace {

struct Feed {
    int calls = 0;
    FeedFetcher fetcher()
    {
        return [this](QUrl) { return answer(this); };
    }
    static QCoro::Task<FeedResponse> answer(Feed* feed)
    {
        ++feed->calls;
        co_return FeedResponse{FeedResponse::Kind::ok, 200, QByteArray(R"({"version":"9.9.9","build":999999})")};
    }
};

TEST(UpdateCheckWiring, TheCheckReadsAndWritesTheWindowsSettings)
{
    NotesApp::Services services;
    services.openVaults = false;
    NotesApp app(services, nullptr);
    ASSERT_TRUE(test::ui::waitUntil([&] { return app.homePage()->started(); }));
    Feed feed;
    UpdateService* service = wireUpdateCheck(&app, feed.fetcher());
    ASSERT_TRUE(app.homePage()->hooks().checkForUpdates);

    AppSettings off = app.settings();
    off.autoCheckUpdates = false;
    app.updateFullSettings(off);
    app.homePage()->hooks().checkForUpdates();
    test::ui::settle(50);
    EXPECT_EQ(feed.calls, 0);

    AppSettings on = app.settings();
    on.autoCheckUpdates = true;
    on.lastUpdateCheckMs = 0;
    app.updateFullSettings(on);
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    app.homePage()->hooks().checkForUpdates();
    ASSERT_TRUE(test::ui::waitUntil([&] { return app.settings().lastUpdateCheckMs >= before; }));
    EXPECT_EQ(feed.calls, 1);
    EXPECT_EQ(service->state(), UpdateState::available);
}

} // namespace
