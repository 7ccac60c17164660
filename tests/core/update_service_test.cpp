#include "core/update_service.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace zn;

namespace {

struct Harness {
    UpdatePrefs prefs;
    qint64 now = 1'700'000'000'000;
    int fetches = 0;
    std::optional<qint64> saved;
    FeedResponse response{FeedResponse::Kind::ok, 200, R"({"version":"1.3.0","build":120,"downloads":{"linux":"https://feed.example.com/dl/1.3.0.tar.gz"}})"};

    std::unique_ptr<UpdateService> make(qint64 localBuild, const QString& feed = QStringLiteral("https://feed.example.com/release.json"))
    {
        UpdateService::Options o;
        o.feedUrl = QUrl(feed);
        o.localBuild = localBuild;
        o.downloadPage = QStringLiteral("https://zindlenotes.app/download");
        o.fetch = [this](QUrl) -> QCoro::Task<FeedResponse> {
            ++fetches;
            FeedResponse copy = response; // a member named in co_return may be moved from
            co_return copy;
        };
        o.loadPrefs = [this]() -> QCoro::Task<UpdatePrefs> {
            UpdatePrefs copy = prefs;
            co_return copy;
        };
        o.saveLastCheckMs = [this](qint64 ms) -> QCoro::Task<void> { saved = ms; prefs.lastUpdateCheckMs = ms; co_return; };
        o.nowMs = [this] { return now; };
        return std::make_unique<UpdateService>(std::move(o));
    }
};

} // namespace

TEST(UpdateService, ComparesBuildNumbers)
{
    Harness h;
    auto older = h.make(119);
    test::runTask(older->checkForUpdate());
    EXPECT_EQ(older->state(), UpdateState::available);
    EXPECT_EQ(older->latest()->version, QStringLiteral("1.3.0"));
    EXPECT_EQ(older->downloadUrl(), QStringLiteral("https://feed.example.com/dl/1.3.0.tar.gz"));
    EXPECT_EQ(h.saved, h.now);

    auto same = h.make(120);
    test::runTask(same->checkForUpdate());
    EXPECT_EQ(same->state(), UpdateState::upToDate);
    auto newer = h.make(200);
    test::runTask(newer->checkForUpdate());
    EXPECT_EQ(newer->state(), UpdateState::upToDate);
}

TEST(UpdateService, MalformedFeedsAndFailures)
{
    struct Case {
        FeedResponse response;
        bool force;
        UpdateState expected;
    };
    const Case cases[] = {
        {{FeedResponse::Kind::ok, 200, "not json"}, false, UpdateState::idle},
        {{FeedResponse::Kind::ok, 200, "not json"}, true, UpdateState::error},
        {{FeedResponse::Kind::ok, 200, "[1,2]"}, true, UpdateState::error},
        {{FeedResponse::Kind::ok, 200, R"({"build":"120"})"}, true, UpdateState::error},
        {{FeedResponse::Kind::ok, 200, R"({"downloads":{"linux":5}})"}, true, UpdateState::error},
        {{FeedResponse::Kind::ok, 404, ""}, false, UpdateState::error},
        {{FeedResponse::Kind::unreachable, 0, ""}, true, UpdateState::idle},
        {{FeedResponse::Kind::failed, 0, ""}, false, UpdateState::idle},
        {{FeedResponse::Kind::failed, 0, ""}, true, UpdateState::error},
    };
    for (const Case& c : cases) {
        Harness h;
        h.response = c.response;
        auto s = h.make(100);
        test::runTask(s->checkForUpdate(c.force));
        EXPECT_EQ(s->state(), c.expected) << c.response.body.constData() << " force=" << c.force;
        EXPECT_FALSE(h.saved.has_value());
        // The running flag was cleared: another check runs.
        test::runTask(s->checkForUpdate(true));
        EXPECT_EQ(h.fetches, 2);
    }
}

TEST(UpdateService, RefusesNonHttpsFeedsAndForeignDownloadAddresses)
{
    Harness h;
    auto plain = h.make(1, QStringLiteral("http://feed.example.com/release.json"));
    test::runTask(plain->checkForUpdate(true));
    EXPECT_EQ(plain->state(), UpdateState::error);
    EXPECT_EQ(h.fetches, 0);

    const QUrl feed(QStringLiteral("https://feed.example.com/release.json"));
    const QString page = QStringLiteral("https://zindlenotes.app/download");
    auto info = [](const char* json) { return *UpdateInfo::fromJson(json); };
    EXPECT_EQ(info("{}").downloadUrl(feed, page), page);
    EXPECT_EQ(info(R"({"downloads":{"mac":"https://feed.example.com/m.dmg"}})").downloadUrl(feed, page),
              QStringLiteral("https://feed.example.com/m.dmg"));
    EXPECT_EQ(info(R"({"downloads":{"linux":"http://feed.example.com/a"}})").downloadUrl(feed, page), page);
    EXPECT_EQ(info(R"({"downloads":{"linux":"https://evil.example.net/a"}})").downloadUrl(feed, page), page);
    EXPECT_EQ(info(R"({"downloads":{"linux":"file:///etc/passwd"}})").downloadUrl(feed, page), page);
    EXPECT_EQ(info(R"({"downloads":{"linux":"https://u:p@feed.example.com/a"}})").downloadUrl(feed, page), page);
}

TEST(UpdateService, AutomaticChecksRespectSettingsAndTheDailyInterval)
{
    Harness h;
    h.prefs.autoCheckUpdates = false;
    auto s = h.make(1);
    test::runTask(s->checkForUpdate());
    EXPECT_EQ(h.fetches, 0);
    test::runTask(s->checkForUpdate(true));
    EXPECT_EQ(h.fetches, 1);

    Harness d;
    d.prefs.lastUpdateCheckMs = d.now - 3600'000; // an hour ago
    auto t = d.make(1);
    test::runTask(t->checkForUpdate()); // first check of the run ignores the interval
    EXPECT_EQ(d.fetches, 1);
    d.now += 3600'000;
    test::runTask(t->checkForUpdate());
    EXPECT_EQ(d.fetches, 1);
    d.now += 86400'000;
    test::runTask(t->checkForUpdate());
    EXPECT_EQ(d.fetches, 2);
    t->reset();
    EXPECT_EQ(t->state(), UpdateState::idle);
    EXPECT_FALSE(t->latest().has_value());
}
