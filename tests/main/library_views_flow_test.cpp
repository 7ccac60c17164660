// The library's list bodies in the main window on a real vault: the mode tabs switch the body.
#include "main/home_vault_flow.h"
#include "main/main_window.h"
#include "main/notes_app.h"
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

constexpr int kSlowLibrary = 30000;

struct LibraryViewsFlowTest : ::testing::Test {
    QTemporaryDir tmp;
    QByteArray savedHome = qgetenv("HOME");

    void SetUp() override { qputenv("HOME", tmp.path().toUtf8()); }
    void TearDown() override { qputenv("HOME", savedHome); }

    template <typename T>
    static T* waitForWidget(QWidget* root)
    {
        T* found = nullptr;
        const bool ok = ui::waitUntil(
            [&] {
                found = nullptr;
                for (T* w : root->findChildren<T*>())
                    if (w->isVisible())
                        found = w;
                if (!found)
                    for (QWidget* top : QApplication::topLevelWidgets())
                        if (auto* w = qobject_cast<T*>(top); w && w->isVisible())
                            found = w;
                return found != nullptr;
            },
            kSlowLibrary);
        EXPECT_TRUE(ok);
        return found;
    }

    static std::unique_ptr<MainWindow> startWindow()
    {
        auto window = std::make_unique<MainWindow>();
        window->resize(1100, 720);
        window->show();
        QApplication::setActiveWindow(window.get());
        return window;
    }
};

TEST_F(LibraryViewsFlowTest, ModeTabsSwitchTheListBodyInTheMainWindow)
{
    QDir().mkpath(tmp.path() + QStringLiteral("/Documents"));
    {
        auto window = startWindow();
        HomePage* page = window->notesApp()->homePage();
        ASSERT_TRUE(ui::waitUntil([&] { return page->currentScreen() == HomeScreen::vaultGate; }, kSlowLibrary));
        auto* gate = qobject_cast<VaultGate*>(page->screenWidget(HomeScreen::vaultGate));
        ASSERT_NE(gate, nullptr);
        ASSERT_TRUE(ui::waitUntil([&] { return !gate->isLoading(); }));
        ui::click(gate->welcome()->createButton());
        auto* create = waitForWidget<CreateVaultDialog>(window.get());
        ASSERT_NE(create, nullptr);
        ASSERT_TRUE(ui::waitUntil([&] { return bool(create->knownVaultsLoaded()); }));
        create->nameField()->clear();
        ui::keyClicks(create->nameField(), QStringLiteral("Shelf"));
        ui::click(create->createButton());
        auto* password = waitForWidget<MasterPasswordDialog>(window.get());
        ASSERT_NE(password, nullptr);
        ui::keyClicks(password->passwordField(), QStringLiteral("Tall-Oak-7731"));
        ui::keyClicks(password->confirmField(), QStringLiteral("Tall-Oak-7731"));
        ui::click(password->submitButton());
        ASSERT_TRUE(ui::waitUntil([&] { return page->currentScreen() == HomeScreen::mainContent; }, kSlowLibrary));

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

    }
}

} // namespace
