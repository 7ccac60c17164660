// The library's list bodies in the main window on a real vault: the mode tabs switch the
// body, and the chosen mode is back after a restart.
#include "main/home_vault_flow.h"
#include "main/main_window.h"
#include "main/notes_app.h"
#include "main/support/main_window_fixture.h"
#include "services/library/note_list_model.h"
#include "support/test_support.h"
#include "widgets/dialogs/exit_guard_dialogs.h"
#include "widgets/dialogs/master_password_dialog.h"
#include "widgets/editor_pane/editor_pane.h"
#include "widgets/home/home_page.h"
#include "widgets/library/library_sidebar.h"
#include "widgets/library/note_group_tree.h"
#include "widgets/vault/create_vault_dialog.h"
#include "widgets/vault/ui_events.h"
#include "widgets/vault/vault_gate_screens.h"
#include "widgets/vault/vault_unlock_core.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace zn;
namespace ui = zn::test::ui;

namespace {

constexpr int kSlowLibrary = test::mainwin::kSlowWait;

struct LibraryViewsFlowTest : test::mainwin::MainWindowTest {};

TEST_F(LibraryViewsFlowTest, ModeTabsSwitchTheListBodyAndTheChoiceIsBackAfterARestart)
{
    QDir().mkpath(tmp.path() + QStringLiteral("/Documents"));
    {
        auto window = test::mainwin::startWindow();
        ASSERT_NO_FATAL_FAILURE(
            test::mainwin::createVaultThroughGate(window.get(), QStringLiteral("Shelf"), QStringLiteral("Tall-Oak-7731")));

        HomeVaultFlow* flow = window->notesApp()->vaultFlow();
        LibrarySidebar* library = flow->library();
        ASSERT_TRUE(ui::waitUntil([&] { return library->isVisible(); }, kSlowLibrary));
        for (int n = 1; n <= 2; ++n) {
            ui::click(library->findChild<QWidget*>(QStringLiteral("libraryNewNote")));
            ASSERT_TRUE(ui::waitUntil([&] { return flow->noteList()->rowCount() == n; }, kSlowLibrary));
        }

        ui::click(library->modeTab(ListMode::dateTree));
        NoteGroupTree* tree = library->groupTree();
        ASSERT_TRUE(ui::waitUntil([&] { return tree->isVisible(); }));
        const QString year = QString::number(QDate::currentDate().year());
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        EXPECT_EQ(tree->topLevelItem(0)->text(0), year);

        ui::click(library->modeTab(ListMode::cardGrid));
        ASSERT_TRUE(ui::waitUntil([&] { return library->cardGrid()->isVisible(); }));
        EXPECT_EQ(window->notesApp()->homePage()->viewState().listMode, ListMode::cardGrid);
        QListView* grid = library->cardGrid();
        ASSERT_TRUE(ui::waitUntil([&] {
            return grid->visualRect(grid->model()->index(0, 0)).top() == grid->visualRect(grid->model()->index(1, 0)).top();
        })) << grid->width() << " vp " << grid->viewport()->width() << " grid " << grid->gridSize().width() << " r0 "
            << grid->visualRect(grid->model()->index(0, 0)).x() << "," << grid->visualRect(grid->model()->index(0, 0)).width()
            << " r1 " << grid->visualRect(grid->model()->index(1, 0)).x() << " sp " << grid->spacing(); // side by side
        ui::settle(HomePage::kCrossFadeMs + 300);
        EXPECT_TRUE(window->grab().save(test::artifactPath(QStringLiteral("home_library_cards.png"))));
        window->notesApp()->setThemeMode(ThemeMode::dark);
        ui::settle(300);
        EXPECT_TRUE(window->grab().save(test::artifactPath(QStringLiteral("home_library_cards_dark.png"))));

        HomePage* page = window->notesApp()->homePage();
        window->close();
        auto* confirm = test::mainwin::waitForWidget<QuitConfirmDialog>(window.get());
        ASSERT_NE(confirm, nullptr);
        ui::click(confirm->quitButton());
        ASSERT_TRUE(ui::waitUntil([&] { return page->exitGuard().authorized(); }, kSlowLibrary));
    }

    auto window = test::mainwin::startWindow();
    HomePage* page = window->notesApp()->homePage();
    ASSERT_TRUE(ui::waitUntil([&] { return page->currentScreen() == HomeScreen::startupUnlock; }, kSlowLibrary));
    auto* form = test::mainwin::waitForWidget<VaultUnlockCore>(window.get());
    ASSERT_NE(form, nullptr);
    test::mainwin::typePasswordAndEnter(form, QStringLiteral("Tall-Oak-7731"));
    ASSERT_TRUE(ui::waitUntil([&] { return page->currentScreen() == HomeScreen::mainContent; }, kSlowLibrary));
    LibrarySidebar* library = window->notesApp()->vaultFlow()->library();
    ASSERT_TRUE(ui::waitUntil([&] { return library->listMode() == ListMode::cardGrid; }, kSlowLibrary));
    ASSERT_TRUE(ui::waitUntil([&] { return library->cardGrid()->isVisible(); }, kSlowLibrary));
    EXPECT_TRUE(ui::waitUntil([&] { return library->cardGrid()->model()->rowCount() == 2; }, kSlowLibrary));
}

} // namespace
