// The main window as a first-time user meets it: the gate, a new vault, a note typed and
// stored encrypted, then a restart that asks for the password and shows the note again.
#include "config/settings_service.h"
#include "main/home_vault_flow.h"
#include "main/main_window.h"
#include "main/notes_app.h"
#include "services/library/note_list_model.h"
#include "services/session/vault_session.h"
#include "core/in_memory_credential_store.h"
#include "services/vault/encrypted_repo.h"
#include "services/vault/file_service.h"
#include "services/vault/vault_keychain.h"
#include "widgets/vault/test_vault.h"
#include "main/support/main_window_fixture.h"
#include "support/test_support.h"
#include "core/app_exit_guard.h"
#include "widgets/chrome/menu/frosted_menu.h"
#include "widgets/chrome/menu/frosted_menu_row.h"
#include "widgets/dialogs/exit_guard_dialogs.h"
#include "widgets/dialogs/master_password_dialog.h"
#include "widgets/editor_pane/editor_pane.h"
#include "widgets/home/home_page.h"
#include "widgets/home/home_workspace.h"
#include "widgets/library/library_sidebar.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/vault/create_vault_dialog.h"
#include "widgets/vault/vault_gate_screens.h"
#include "widgets/vault/vault_unlock_core.h"
#include "widgets/vault/ui_events.h"
#include "widgets/rich_editor/wys_controller.h"

#include <QContextMenuEvent>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace zn;
namespace ui = zn::test::ui;

namespace {

constexpr int kSlow = test::mainwin::kSlowWait;

struct HomeVaultFlowTest : test::mainwin::MainWindowTest {};

TEST_F(HomeVaultFlowTest, CreateAVaultWriteANoteAndFindItAfterARestartWithThePassword)
{
    QDir().mkpath(tmp.path() + QStringLiteral("/Documents"));
    const QString folder = tmp.path() + QStringLiteral("/Documents/Journal");
    QString noteId;
    {
        auto window = test::mainwin::startWindow();
        HomePage* page = window->notesApp()->homePage();
        ASSERT_TRUE(ui::waitUntil([&] { return page->currentScreen() == HomeScreen::vaultGate; }, kSlow));
        auto* gate = qobject_cast<VaultGate*>(page->screenWidget(HomeScreen::vaultGate));
        ASSERT_NE(gate, nullptr);
        ASSERT_TRUE(ui::waitUntil([&] { return !gate->isLoading(); }));
        test::mainwin::saveShot(window.get(), QStringLiteral("home_gate.png"));

        // Create: name the vault, then choose its password twice.
        ASSERT_NO_FATAL_FAILURE(test::mainwin::createVaultThroughGate(
            window.get(), QStringLiteral("Journal"), QStringLiteral("Tall-Oak-7731"),
            [&](CreateVaultDialog* create) { EXPECT_EQ(create->pathField()->text(), folder); }));
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/mk.json")));

        // A new note from the list's button opens in the editor; typed text reaches the vault.
        HomeVaultFlow* flow = window->notesApp()->vaultFlow();
        LibrarySidebar* library = flow->library();
        ASSERT_TRUE(ui::waitUntil([&] { return library->isVisible(); })) << [&] {
            std::string chain;
            for (QWidget* w = library; w; w = w->parentWidget())
                chain += w->metaObject()->className() + std::string(w->isVisibleTo(w->window()) ? "+ " : "- ");
            return chain + " narrow=" + std::to_string(page->viewState().isNarrowLayout) + " collapsed=" +
                   std::to_string(page->viewState().sidebarCollapsed) + " w=" + std::to_string(page->workspace()->width());
        }();
        ui::click(library->findChild<QWidget*>(QStringLiteral("libraryNewNote")));
        ASSERT_TRUE(ui::waitUntil([&] { return flow->openNoteId().has_value(); }, kSlow));
        noteId = *flow->openNoteId();
        EditorPane* pane = flow->editorPane();
        ASSERT_TRUE(ui::waitUntil([&] { return pane->editor() && !pane->editor()->isLoadingDocument(); }, kSlow));
        pane->focusEditor();
        ui::settle();
        QWidget* typing = pane->editor()->view();
        ui::keyClick(typing, Qt::Key_End, {}, Qt::ControlModifier);
        ui::keyClick(typing, Qt::Key_Return, QStringLiteral("\r"));
        ui::keyClicks(typing, QStringLiteral("Walnut harvest"));
        ASSERT_TRUE(pane->controller()->getLivePlainText().contains(QStringLiteral("Walnut harvest")))
            << pane->controller()->getLivePlainText().toStdString();
        ASSERT_TRUE(ui::waitUntil([&] { return flow->noteList()->rowCount() == 1; }, kSlow));
        test::mainwin::saveShot(window.get(), QStringLiteral("home_note_open.png"));
        // Once typing pauses the note reaches the vault.
        EncryptedRepo* repo = flow->session()->repo();
        EXPECT_TRUE(ui::waitUntil(
            [&] {
                const auto stored = test::runTask(repo->readPrimaryJson(noteId));
                return stored && stored->dump().find("Walnut harvest") != std::string::npos;
            },
            kSlow));

        // Quitting stores the note before the window goes.
        window->close();
        auto* confirm = test::mainwin::waitForWidget<QuitConfirmDialog>(window.get());
        ASSERT_NE(confirm, nullptr);
        ui::click(confirm->quitButton());
        ASSERT_TRUE(ui::waitUntil([&] { return page->exitGuard().authorized(); }, kSlow));
        EXPECT_FALSE(window->isVisible());
    }

    // The stored note holds the typed words, encrypted on disk.
    {
        FileService files;
        EncryptedRepo::Options options;
        options.registerAsGlobalNow = false;
        InMemoryCredentialStore store;
        VaultKeychain keychain(&store);
        options.keychain = &keychain;
        EncryptedRepo repo([](const QString&) { return test::answerWith(QStringLiteral("Tall-Oak-7731")); },
                           [&files](QString path, QString text) { return files.writeAtomic(path, text); }, options);
        test::runTask(repo.init(folder));
        const std::optional<nlohmann::ordered_json> stored = test::runTask(repo.readPrimaryJson(noteId));
        ASSERT_TRUE(stored.has_value());
        EXPECT_NE(stored->dump().find("Walnut harvest"), std::string::npos) << stored->dump();
        QDirIterator files2(folder, QDir::Files, QDirIterator::Subdirectories);
        while (files2.hasNext()) {
            QFile f(files2.next());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_FALSE(f.readAll().contains("Walnut")) << f.fileName().toStdString();
        }
    }

    // Restart: the last vault asks for its password on the start-up screen.
    auto window = test::mainwin::startWindow();
    HomePage* page = window->notesApp()->homePage();
    ASSERT_TRUE(ui::waitUntil([&] { return page->currentScreen() == HomeScreen::startupUnlock; }, kSlow));
    auto* form = test::mainwin::waitForWidget<VaultUnlockCore>(window.get());
    ASSERT_NE(form, nullptr);
    ui::keyClicks(form->passwordField(), QStringLiteral("wrong-one"));
    ui::pressEnter(form->passwordField());
    ASSERT_TRUE(ui::waitUntil([&] { return !form->errorLabel()->text().isEmpty() && form->errorLabel()->isVisible(); }, kSlow));
    EXPECT_EQ(page->currentScreen(), HomeScreen::startupUnlock);
    test::mainwin::saveShot(window.get(), QStringLiteral("home_unlock_error.png"));
    form->passwordField()->clear();
    ui::keyClicks(form->passwordField(), QStringLiteral("Tall-Oak-7731"));
    ui::pressEnter(form->passwordField());
    ASSERT_TRUE(ui::waitUntil([&] { return page->currentScreen() == HomeScreen::mainContent; }, kSlow));
    HomeVaultFlow* flow = window->notesApp()->vaultFlow();
    ASSERT_TRUE(ui::waitUntil([&] { return flow->noteList()->rowCount() == 1; }, kSlow));

    // Clicking the note in the list opens it with its text.
    QListView* list = flow->library()->listView();
    ui::click(list->viewport(), list->visualRect(list->model()->index(0, 0)).center());
    ASSERT_TRUE(ui::waitUntil([&] { return flow->openNoteId() == noteId; }, kSlow));
    EditorPane* pane = flow->editorPane();
    ASSERT_TRUE(ui::waitUntil([&] { return pane->editor() && !pane->editor()->isLoadingDocument(); }, kSlow));
    EXPECT_TRUE(pane->controller()->getLivePlainText().contains(QStringLiteral("Walnut harvest")));
    test::mainwin::saveShot(window.get(), QStringLiteral("home_reopened.png"));

    // The list's note menu: pin the note, then move a second, new one to the trash.
    const auto chooseFromNoteMenu = [&](int row, const QString& entry) {
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QContextMenuEvent event(QContextMenuEvent::Mouse, rect.center(), list->viewport()->mapToGlobal(rect.center()));
        QApplication::sendEvent(list->viewport(), &event);
        FrostedMenu* menu = nullptr;
        ASSERT_TRUE(ui::waitUntil([&] { return (menu = FrostedMenu::openIn(window.get())) != nullptr; }));
        for (int i = 0; i < menu->rowCount(); ++i)
            if (auto* item = qobject_cast<FrostedMenuRow*>(menu->row(i)); item && item->entry().value.toString() == entry) {
                ui::click(item);
                return;
            }
        ADD_FAILURE() << "no entry " << entry.toStdString();
    };
    ui::click(flow->library()->findChild<QWidget*>(QStringLiteral("libraryNewNote")));
    ASSERT_TRUE(ui::waitUntil([&] { return flow->noteList()->rowCount() == 2 && flow->openNoteId() != noteId; }, kSlow));
    const QString copyId = *flow->openNoteId();
    chooseFromNoteMenu(flow->noteList()->rowOfId(noteId), QStringLiteral("pin"));
    ASSERT_TRUE(ui::waitUntil([&] { return flow->noteList()->noteById(noteId) && flow->noteList()->noteById(noteId)->meta.pinned; }, kSlow));
    chooseFromNoteMenu(flow->noteList()->rowOfId(copyId), QStringLiteral("delete"));
    auto* confirm = test::mainwin::waitForWidget<QMessageBox>(window.get()); // moving to the trash asks first
    ASSERT_NE(confirm, nullptr);
    for (QAbstractButton* b : confirm->buttons())
        if (b->text() == QStringLiteral("OK"))
            ui::click(b);
    ASSERT_TRUE(ui::waitUntil([&] { return flow->noteList()->rowCount() == 1; }, kSlow));
    EXPECT_EQ(flow->noteList()->displayedIds(), QStringList{noteId});
    // The trashed copy's tab closed; the tab beside it, the first note, is current again.
    EXPECT_EQ(flow->openNoteId(), noteId);
    EXPECT_EQ(flow->tabs()->tabs().count(), 1);
    window->notesApp()->setThemeMode(ThemeMode::dark);
    test::mainwin::saveShot(window.get(), QStringLiteral("home_reopened_dark.png"));
}

} // namespace
