// A restart brings back the open tabs, the active one and the window's size.
#include "tabs_test_support.h"

#include "config/settings_service.h"
#include "main/window_layout.h"
#include "support/test_support.h"
#include "widgets/vault/vault_gate_screens.h"

#include <QListView>
#include <gtest/gtest.h>

using namespace zn;
using namespace zn::test::tabs;
namespace ui = zn::test::ui;

namespace {

struct TabsSessionTest : ::testing::Test {
    QTemporaryDir tmp;
    test::tabs::FreshUser user{tmp.path()};

    static QByteArray settingsFile()
    {
        QFile f(SettingsService().filePath());
        QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        return bytes.replace(' ', QByteArray()).replace('\n', QByteArray());
    }
};

TEST_F(TabsSessionTest, ARestartReopensTheTabsAndTheWindowLayout)
{
    const QString folder = tmp.path() + QStringLiteral("/Pantry");
    makeVaultWithNotes(folder, {QStringLiteral("Flour"), QStringLiteral("Salt"), QStringLiteral("Yeast")});
    QStringList openOrder;
    {
        auto window = startWindow();
        HomeVaultFlow* flow = window->notesApp()->vaultFlow();
        HomePage* page = window->notesApp()->homePage();
        ASSERT_TRUE(ui::waitUntil([&] { return page->currentScreen() == HomeScreen::vaultGate; }, kSlowTabs));
        flow->openVaultFolder(folder);
        ASSERT_TRUE(unlockWithDialog(window.get()));
        ASSERT_TRUE(ui::waitUntil([&] { return flow->noteList()->rowCount() == 3; }, kSlowTabs));
        TabWorkspace* tabs = flow->tabs();
        QListView* list = flow->library()->listView();
        for (int row = 0; row < 3; ++row) {
            ui::click(list->viewport(), list->visualRect(list->model()->index(row, 0)).center());
            ASSERT_TRUE(ui::waitUntil([&] { return tabs->tabs().count() == row + 1; }, kSlowTabs));
        }
        clickTab(tabs, 1);
        openOrder = tabs->tabs().paths();
        // The window is made smaller; the layout is written a second after the last change.
        window->resize(700, 520);
        ASSERT_TRUE(ui::waitUntil(
            [&] {
                const QByteArray stored = settingsFile();
                return stored.contains("\"lastActiveTabIndex\":1") && stored.contains("\"width\":700");
            },
            kSlowTabs))
            << settingsFile().toStdString();
        for (const QString& path : openOrder)
            EXPECT_TRUE(settingsFile().contains(path.toUtf8()));
    }

    auto window = startWindow();
    HomePage* page = window->notesApp()->homePage();
    ASSERT_TRUE(ui::waitUntil([&] { return page->currentScreen() == HomeScreen::startupUnlock; }, kSlowTabs));
    ASSERT_TRUE(unlockWithDialog(window.get()));
    HomeVaultFlow* flow = window->notesApp()->vaultFlow();
    TabWorkspace* tabs = flow->tabs();
    ASSERT_TRUE(ui::waitUntil([&] { return tabs->tabs().count() == 3; }, kSlowTabs));
    EXPECT_EQ(tabs->tabs().paths(), openOrder);
    EXPECT_EQ(tabs->tabs().activeIndex(), 1);
    EXPECT_EQ(window->size(), QSize(700, 520));
    ASSERT_TRUE(ui::waitUntil([&] { return paneReady(flow->editorPane()); }, kSlowTabs));
    ui::settle(HomePage::kCrossFadeMs + 300);
    EXPECT_TRUE(window->grab().toImage().save(test::artifactPath(QStringLiteral("tabs_restored.png"))));
}

} // namespace
