#include "config/settings_service.h"
#include "core/in_memory_credential_store.h"
#include "main/notes_app.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <map>

using namespace zn;
using Json = nlohmann::ordered_json;

namespace {

// Timers that fire only when the test moves time on.
struct FakeTimers {
    qint64 now = 0;
    int next = 0;
    std::map<int, std::pair<qint64, std::function<void()>>> pending;

    NotesApp::StartTimer source()
    {
        return [this](int delayMs, std::function<void()> fire) -> std::function<void()> {
            const int id = next++;
            pending[id] = {now + delayMs, std::move(fire)};
            return [this, id] { pending.erase(id); };
        };
    }
    void advance(qint64 ms)
    {
        now += ms;
        for (auto it = pending.begin(); it != pending.end();) {
            if (it->second.first <= now) {
                auto fire = std::move(it->second.second);
                it = pending.erase(it);
                fire();
            } else {
                ++it;
            }
        }
    }
};

struct NotesAppSettingsTest : ::testing::Test {
    QTemporaryDir tmp;
    std::unique_ptr<SettingsService> service;
    InMemoryCredentialStore store;
    FakeTimers timers;
    int broadcasts = 0;
    int appearanceUpdates = 0; // the load announces the appearance it applied

    void SetUp() override
    {
        SettingsService::Options o;
        o.folder = [this]() -> QString { return tmp.path(); };
        service = std::make_unique<SettingsService>(o);
    }
    QString file() const { return tmp.path() + QStringLiteral("/app_settings.json"); }
    void writeFile(const QByteArray& data) const
    {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    Json root() const
    {
        QFile f(file());
        if (!f.open(QIODevice::ReadOnly))
            return Json::object();
        return Json::parse(f.readAll().toStdString(), nullptr, false);
    }
    std::unique_ptr<NotesApp> makeApp()
    {
        auto app = std::make_unique<NotesApp>(NotesApp::Services{service.get(), &store, timers.source()}, nullptr);
        QObject::connect(app.get(), &NotesApp::settingsChanged, [this] { ++broadcasts; });
        QObject::connect(app.get(), &NotesApp::appearanceChanged, [this] { ++appearanceUpdates; });
        return app;
    }
    // Lets the worker and the queued continuations run until the condition holds.
    static bool waitUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 2000 && !done(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::usleep(500);
        }
        return done();
    }
};

} // namespace

TEST_F(NotesAppSettingsTest, LoadsAppearanceAndRecordFromTheFile)
{
    writeFile(R"({"app": {"themeMode": "dark", "editor": {"size": 20}},
                  "ui_editor": {"seed": "#112233"}})");
    auto app = makeApp();
    ASSERT_TRUE(waitUntil([&] { return app->settings().editorFontSize == 20.0; }));
    EXPECT_EQ(app->themeMode(), ThemeMode::dark); // no "mode" in the section: the record decides
    EXPECT_EQ(app->seedColor(), 0xFF112233u);
    EXPECT_EQ(app->highlightColor(), 0xFFFFEB3Bu);
}

TEST_F(NotesAppSettingsTest, ModeOfTheSectionWinsAndABadValueStopsTheLoadThere)
{
    writeFile(R"({"app": {"themeMode": "dark"}, "ui_editor": {"mode": "light", "seed": 5, "highlight": "#000000"}})");
    auto app = makeApp();
    ASSERT_TRUE(waitUntil([&] { return app->themeMode() == ThemeMode::light; }));
    EXPECT_EQ(app->settings().themeMode, QStringLiteral("light"));
    EXPECT_EQ(app->seedColor(), kDefaultSeedColor);
    EXPECT_EQ(app->highlightColor(), kDefaultHighlightColor);
}

TEST_F(NotesAppSettingsTest, EveryChangeIsSavedAndAnnouncedOnceAfterTheLast)
{
    auto app = makeApp();
    ASSERT_TRUE(waitUntil([&] { return appearanceUpdates > 0; }));
    app->toggleThemeMode();      // light
    app->pickSeed(0x805B7553);    // alpha never stored
    app->pickHighlight(0xFF00FF00);
    app->updateWeights(6, 4, 2, 1);
    app->setEditorFontSize(100);
    ASSERT_TRUE(waitUntil([&] { return !timers.pending.empty() && root()["app"]["editor"]["size"] == 80.0; }));
    ASSERT_TRUE(waitUntil([&] { return root()["ui_editor"]["highlight"] == "#00FF00"; }));
    QCoreApplication::processEvents();

    const Json r = root();
    EXPECT_EQ(r["app"]["themeMode"], "light");
    EXPECT_EQ(r["ui_editor"].dump(), R"({"mode":"light","seed":"#5B7553","highlight":"#00FF00"})");
    EXPECT_EQ(r["app"]["weights"].dump(), R"({"title":6.0,"tag":4.0,"body":2.0,"pin":1.0})");

    timers.advance(499);
    EXPECT_EQ(broadcasts, 0);
    timers.advance(1);
    EXPECT_EQ(broadcasts, 1);
    timers.advance(5000);
    EXPECT_EQ(broadcasts, 1);
}

TEST_F(NotesAppSettingsTest, ThemeModeCyclesAndFullUpdatesKeepIt)
{
    auto app = makeApp();
    ASSERT_TRUE(waitUntil([&] { return appearanceUpdates > 0; }));
    for (const char* want : {"light", "dark", "system"}) {
        app->toggleThemeMode();
        EXPECT_EQ(app->settings().themeMode, QString::fromLatin1(want));
    }
    app->toggleThemeMode(); // light
    AppSettings s;
    s.themeMode = QStringLiteral("dark");
    s.locale = QStringLiteral("zh");
    // Not the record's default of 16.5: the wait below must match only the last save, not
    // this one while the saves after it are still queued.
    s.editorFontSize = 20;
    app->updateFullSettings(s);
    EXPECT_EQ(app->settings().themeMode, QStringLiteral("light"));
    EXPECT_EQ(app->settings().locale, QStringLiteral("zh"));
    app->setEditorFontSize(8);
    EXPECT_EQ(app->settings().editorFontSize, 12.0);
    app->setEditorFontSize(16.5);
    EXPECT_EQ(app->settings().editorFontSize, 16.5);
    ASSERT_TRUE(waitUntil([&] { return root()["app"]["editor"]["size"] == 16.5; }));
}

TEST_F(NotesAppSettingsTest, FailedSaveIsNotAnnounced)
{
    auto app = makeApp();
    ASSERT_TRUE(waitUntil([&] { return appearanceUpdates > 0; }));
    QDir().mkpath(file()); // the file cannot be read or replaced
    int notices = 0;
    QObject::connect(app.get(), &NotesApp::settingsNotice, [&] { ++notices; });
    app->toggleThemeMode();
    ASSERT_TRUE(waitUntil([&] { return notices > 0; }));
    timers.advance(1000);
    EXPECT_EQ(broadcasts, 0);
    EXPECT_EQ(app->themeMode(), ThemeMode::light); // the change stays in memory
}

TEST_F(NotesAppSettingsTest, ClearTextKeysOfOlderFilesMoveIntoTheStore)
{
    writeFile(R"({"app": {"ai": {"apiKey": "sk-old"}}})");
    auto app = makeApp();
    ASSERT_TRUE(waitUntil([&] { return app->settings().aiApiKey == QStringLiteral("sk-old") && !root()["app"]["ai"].contains("apiKey"); }));
    EXPECT_EQ(store.snapshot().value(QStringLiteral("ai-api-key")), QStringLiteral("sk-old"));
}
