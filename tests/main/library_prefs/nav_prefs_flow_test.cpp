// The library's stored navigation state in the main window over a real vault: the daily
// welcome panel (shown on the day's first start, folded by hand or after five minutes,
// back on a new day) and the focus area's fold, both kept in the settings file.
#include "main/home_chrome/chrome_flow_fixture.h"

#include "config/settings_service.h"
#include "main/library_nav_prefs.h"
#include "services/signals/signal_service.h"
#include "widgets/chrome/controls/smart_signal_hub.h"
#include "widgets/library/focus_stack.h"
#include "widgets/library/signals_bar.h"
#include "widgets/library/welcome_panel.h"

#include <QLabel>
#include <QTimer>
#include <QToolButton>

using namespace zn;
using namespace zn::test;

namespace {

struct NavPrefsFlowTest : ChromeFlowTest {
    // The settings file before the window starts: only the navigation preferences.
    void storeNavPrefs(const nlohmann::ordered_json& navPrefs)
    {
        const QString path = SettingsService::instance().filePath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const nlohmann::ordered_json root{{"ui_editor", {{"navPrefs", navPrefs}}}};
        f.write(QByteArray::fromStdString(root.dump(2)));
    }

    static nlohmann::ordered_json storedNavPrefs()
    {
        QFile f(SettingsService::instance().filePath());
        if (!f.open(QIODevice::ReadOnly))
            return nlohmann::ordered_json::object();
        const auto root = nlohmann::ordered_json::parse(f.readAll().toStdString(), nullptr, false);
        if (!root.is_object() || !root.contains("ui_editor") || !root["ui_editor"].is_object() ||
            !root["ui_editor"].contains("navPrefs") || !root["ui_editor"]["navPrefs"].is_object())
            return nlohmann::ordered_json::object();
        return root["ui_editor"]["navPrefs"];
    }

    static std::string today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString(); }

    LibraryNavPrefs* navPrefs() const { return window->notesApp()->findChild<LibraryNavPrefs*>(); }

    // The panel's shown children of a name (a rebuilt panel drops its old ones later).
    template <typename T>
    static QList<T*> shown(QWidget* root, const QString& name)
    {
        QList<T*> out;
        for (T* w : root->findChildren<T*>(name))
            if (w->isVisible())
                out << w;
        return out;
    }
    LibrarySidebar* library() const { return flow->library(); }
};

TEST_F(NavPrefsFlowTest, TheWelcomePanelGreetsTheDaysFirstStartFoldsAwayAndComesBackOnANewDay)
{
    makeGardenVault();
    storeNavPrefs({{"lastWelcomePanelDate", "2000-01-01"}, {"sidebarWidth", 2000}});
    openWindowOnVault();
    if (HasFatalFailure())
        return;

    // Shown in place of the focus area, with the day stored at once.
    WelcomePanel* panel = library()->welcomePanel();
    ASSERT_TRUE(cui::waitUntil([&] { return panel->isVisible(); }, kSlowChrome));
    EXPECT_FALSE(library()->focusStack()->isVisible());
    EXPECT_TRUE(cui::waitUntil([&] { return storedNavPrefs().value("lastWelcomePanelDate", "") == today(); }, kSlowChrome));
    EXPECT_EQ(window->notesApp()->homePage()->viewState().sidebarWidth, 800.0); // clamped on restore
    // The vault's notes were all written just now: four today, four this week, four to go on with.
    ASSERT_TRUE(cui::waitUntil([&] { return shown<QToolButton>(panel, QStringLiteral("welcomeRecentNote")).size() == 4; }));
    ASSERT_EQ(shown<QLabel>(panel, QStringLiteral("welcomeToday")).size(), 1);
    EXPECT_TRUE(shown<QLabel>(panel, QStringLiteral("welcomeToday")).first()->text().startsWith(QStringLiteral("<b>4</b>")));
    EXPECT_TRUE(shown<QLabel>(panel, QStringLiteral("welcomeThisWeek")).first()->text().startsWith(QStringLiteral("<b>4</b>")));
    LibraryNavPrefs* prefs = navPrefs();
    ASSERT_NE(prefs, nullptr);
    EXPECT_TRUE(prefs->welcomeCollapseTimer()->isActive());
    EXPECT_EQ(prefs->welcomeCollapseTimer()->interval(), 300 * 1000);
    EXPECT_TRUE(prefs->crossDayTimer()->isActive());
    EXPECT_EQ(prefs->crossDayTimer()->interval(), 60 * 1000);
    shot(QStringLiteral("library_welcome_panel.png"));
    window->notesApp()->setThemeMode(ThemeMode::dark);
    shot(QStringLiteral("library_welcome_panel_dark.png"));
    window->notesApp()->setThemeMode(ThemeMode::light);

    // A recent note opens from the panel.
    QToolButton* first = shown<QToolButton>(panel, QStringLiteral("welcomeRecentNote")).first();
    const QString firstId = first->property("noteId").toString();
    cui::click(first);
    ASSERT_TRUE(cui::waitUntil([&] { return flow->openNoteId() == firstId; }, kSlowChrome));

    // "Collapse" folds it; the focus area is back and the timer is off.
    cui::click(shown<QToolButton>(panel, QStringLiteral("welcomeCollapse")).first());
    ASSERT_TRUE(cui::waitUntil([&] { return !panel->isVisible() && library()->focusStack()->isVisible(); }));
    EXPECT_FALSE(prefs->welcomeCollapseTimer()->isActive());

    // The same day again changes nothing; the next day shows it again and stores that day.
    prefs->checkForNewDay();
    EXPECT_FALSE(panel->isVisible());
    const QDate tomorrow = QDate::currentDate().addDays(1);
    prefs->setToday([tomorrow] { return tomorrow; });
    prefs->checkForNewDay();
    ASSERT_TRUE(cui::waitUntil([&] { return panel->isVisible(); }));
    EXPECT_TRUE(prefs->welcomeCollapseTimer()->isActive());
    EXPECT_TRUE(cui::waitUntil(
        [&] { return storedNavPrefs().value("lastWelcomePanelDate", "") == tomorrow.toString(QStringLiteral("yyyy-MM-dd")).toStdString(); },
        kSlowChrome));
}

TEST_F(NavPrefsFlowTest, AStoredFocusFoldKeepsTheWelcomePanelAwayAndTheUsersFoldIsStored)
{
    makeGardenVault();
    storeNavPrefs({{"lastWelcomePanelDate", "2000-01-01"}, {"focusStackCollapsed", false}, {"lastActivity", "graph"}});
    openWindowOnVault();
    if (HasFatalFailure())
        return;
    LibraryNavPrefs* prefs = navPrefs();
    ASSERT_NE(prefs, nullptr);
    ASSERT_TRUE(cui::waitUntil([&] { return prefs->loaded(); }, kSlowChrome));
    FocusStack* focus = library()->focusStack();
    EXPECT_TRUE(focus->isVisible());
    EXPECT_FALSE(library()->welcomePanel()->isVisible());
    EXPECT_FALSE(focus->isCollapsed()); // restored open
    EXPECT_EQ(window->notesApp()->homePage()->viewState().activity, ActivityItem::library); // graph is not restored

    cui::click(shown<QToolButton>(focus, QStringLiteral("focusCollapse")).first());
    ASSERT_TRUE(cui::waitUntil([&] { return focus->isCollapsed(); }));
    EXPECT_TRUE(cui::waitUntil([&] { return storedNavPrefs().value("focusStackCollapsed", false); }, kSlowChrome));

    // The signals bar under the list carries the window's status dot.
    SmartSignalHub* hub = library()->signalsBar()->hub();
    ASSERT_TRUE(hub->isVisible());
    SignalService::instance().emitSignal(SignalType::error, QStringLiteral("Could not write the note"));
    EXPECT_TRUE(cui::waitUntil([&] { return hub->toolTip() == QStringLiteral("Could not write the note") && hub->pulsing(); }));
    shot(QStringLiteral("library_signal_hub.png"));
}

} // namespace
