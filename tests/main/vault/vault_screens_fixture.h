#pragma once
// Real vaults in a user's Documents folder, remembered as the launch reads them, and the
// steps a user takes through the main window's vault screens.
#include "main/home_vault_flow.h"
#include "main/main_window.h"
#include "main/notes_app.h"
#include "main/support/main_window_fixture.h"
#include "core/unlock_throttle.h"
#include "main/vault_screens_wiring.h"
#include "services/library/note_list_model.h"
#include "services/session/vault_session.h"
#include "services/vault/encrypted_repo.h"
#include "services/vault/recovery_key_codec.h"
#include "services/vaults/demo_vault_installer.h"
#include "services/vaults/vault_registry.h"
#include "support/test_support.h"
#include "widgets/chrome/menu/frosted_menu.h"
#include "widgets/chrome/menu/frosted_menu_row.h"
#include "widgets/dialogs/master_password_dialog.h"
#include "widgets/editor_pane/editor_pane.h"
#include "widgets/home/home_page.h"
#include "widgets/library/library_sidebar.h"
#include "widgets/vault/auto_locked_panel.h"
#include "widgets/vault/recovery_key_input_dialog.h"
#include "widgets/vault/recovery_key_setup_dialog.h"
#include "widgets/vault/test_vault.h"
#include "widgets/vault/ui_events.h"
#include "widgets/vault/vault_gate_screens.h"
#include "widgets/vault/vault_maintenance_dialogs.h"
#include "widgets/vault/vault_picker_dialog.h"
#include "widgets/vault/vault_switcher_sheet.h"
#include "widgets/vault/vault_unlock_core.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace zn::test::vaultscreens {

namespace ui = zn::test::ui;

inline constexpr int kSlowVault = 2 * test::mainwin::kSlowWait; // several key derivations per step

struct VaultScreensTest : ::testing::Test {
    QTemporaryDir tmp;
    test::mainwin::UserRedirect user{tmp.path(), {"XDG_DATA_HOME"}};

    void SetUp() override { QDir().mkpath(tmp.path() + QStringLiteral("/Documents")); }

    QString vault(const QString& name, const QString& password) const
    {
        const QString folder = tmp.path() + QStringLiteral("/Documents/") + name;
        QDir().mkpath(folder);
        test::makeVault(folder, password);
        return folder;
    }

    // Recent vaults in order; the first one is opened at launch.
    static void remember(const QStringList& folders)
    {
        VaultRegistry registry;
        for (auto it = folders.rbegin(); it != folders.rend(); ++it)
            test::runTask(registry.addRecent(*it));
        test::runTask(registry.setLastUsed(folders.first()));
    }

    static std::unique_ptr<EncryptedRepo> openRepo(const QString& folder, const QString& password)
    {
        EncryptedRepo::Options options;
        options.registerAsGlobalNow = false;
        static InMemoryCredentialStore store;
        static VaultKeychain keychain(&store);
        options.keychain = &keychain;
        static FileService files;
        auto repo = std::make_unique<EncryptedRepo>([password](const QString&) { return test::answerWith(password); },
                                                    [](QString path, QString text) { return files.writeAtomic(path, text); },
                                                    options);
        test::runTask(repo->init(folder));
        return repo;
    }

    template <typename T>
    static T* waitForWidget(QWidget* root)
    {
        return test::mainwin::waitForWidget<T>(root, kSlowVault);
    }

    // ZN_TEST_DARK=1 runs the screens in the dark theme, for a look at their screenshots.
    static std::unique_ptr<MainWindow> startWindow()
    {
        auto window = test::mainwin::startWindow();
        if (qEnvironmentVariableIntValue("ZN_TEST_DARK") == 1)
            window->notesApp()->setThemeMode(ThemeMode::dark);
        return window;
    }
    static void saveShot(QWidget* w, const QString& name) { test::mainwin::saveShot(w, name); }

    // Unlocks the vault of the start-up screen with its password.
    static void unlockAtLaunch(MainWindow* window, const QString& password)
    {
        HomePage* page = window->notesApp()->homePage();
        ASSERT_TRUE(ui::waitUntil([&] { return page->currentScreen() == HomeScreen::startupUnlock; }, kSlowVault));
        auto* form = waitForWidget<VaultUnlockCore>(window);
        ASSERT_NE(form, nullptr);
        ui::keyClicks(form->passwordField(), password);
        ui::pressEnter(form->passwordField());
        ASSERT_TRUE(ui::waitUntil([&] { return page->currentScreen() == HomeScreen::mainContent; }, kSlowVault));
    }

    // Answers the unlock dialog the session shows for a switch or an unlock.
    static void answerUnlockDialog(MainWindow* window, const QString& password)
    {
        VaultUnlockCore* form = test::mainwin::waitForUnlockDialog(window, kSlowVault);
        ASSERT_NE(form, nullptr);
        test::mainwin::typePasswordAndEnter(form, password);
    }

    // The switcher sheet from the window's command, once its rows can be clicked.
    static VaultSwitcherSheet* openSwitcher(MainWindow* window)
    {
        window->notesApp()->homePage()->hooks().commands.actions.value(QStringLiteral("vault.switch"))();
        auto* sheet = waitForWidget<VaultSwitcherSheet>(window);
        EXPECT_TRUE(ui::waitUntil([&] {
            return sheet && !sheet->vaultRows().isEmpty() && sheet->vaultRows().first()->isVisible()
                   && !sheet->vaultRows().first()->rect().isEmpty();
        }));
        return sheet;
    }

    static void chooseFromNoteMenu(MainWindow* window, HomeVaultFlow* flow, const QString& id, const QString& entry)
    {
        QListView* list = flow->library()->listView();
        const QRect rect = list->visualRect(list->model()->index(flow->noteList()->rowOfId(id), 0));
        QContextMenuEvent event(QContextMenuEvent::Mouse, rect.center(), list->viewport()->mapToGlobal(rect.center()));
        QApplication::sendEvent(list->viewport(), &event);
        for (const QString& value : {QStringLiteral("more"), entry}) {
            FrostedMenu* menu = nullptr;
            ASSERT_TRUE(ui::waitUntil([&] { return (menu = FrostedMenu::openIn(window)) != nullptr; }));
            bool clicked = false;
            for (int i = 0; i < menu->rowCount() && !clicked; ++i)
                if (auto* item = qobject_cast<FrostedMenuRow*>(menu->row(i)); item && item->entry().value.toString() == value) {
                    ui::click(item);
                    clicked = true;
                }
            ASSERT_TRUE(clicked) << value.toStdString();
            if (value != entry) {
                ASSERT_TRUE(ui::waitUntil([&] { return FrostedMenu::openIn(window) != menu; }));
            }
        }
    }
};

} // namespace zn::test::vaultscreens
