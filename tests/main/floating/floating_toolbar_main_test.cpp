// The selection toolbar in the running program: a word selected in a new note, Bold on the
// toolbar, and the stored note read back from the vault with the mark.
#include "main/home_vault_flow.h"
#include "main/main_window.h"
#include "main/notes_app.h"
#include "services/session/vault_session.h"
#include "services/vault/encrypted_repo.h"
#include "support/test_support.h"
#include "widgets/dialogs/master_password_dialog.h"
#include "widgets/editor_pane/editor_pane.h"
#include "widgets/home/home_page.h"
#include "widgets/library/library_sidebar.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/floating/floating_tools.h"
#include "widgets/rich_editor/floating/selection_toolbar.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/vault/create_vault_dialog.h"
#include "widgets/vault/ui_events.h"
#include "widgets/vault/vault_gate_screens.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace zn;
namespace ui = zn::test::ui;

namespace {

constexpr int kFloatingSlow = 30000; // key derivation under the sanitizers on a loaded machine

template <typename T>
T* waitForFloatingWidget(QWidget* root)
{
    T* found = nullptr;
    ui::waitUntil(
        [&] {
            for (T* w : root->findChildren<T*>())
                if (w->isVisible())
                    found = w;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* w = qobject_cast<T*>(top); w && w->isVisible())
                    found = w;
            return found != nullptr;
        },
        kFloatingSlow);
    return found;
}

} // namespace

TEST(FloatingToolbarMainWindow, BoldFromTheSelectionToolbarIsStored)
{
    QTemporaryDir tmp;
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", tmp.path().toUtf8());
    QDir().mkpath(tmp.path() + QStringLiteral("/Documents"));
    {
        MainWindow window;
        window.resize(1100, 720);
        window.show();
        QApplication::setActiveWindow(&window);
        HomePage* page = window.notesApp()->homePage();
        ASSERT_TRUE(ui::waitUntil([&] { return page->currentScreen() == HomeScreen::vaultGate; }, kFloatingSlow));
        auto* gate = qobject_cast<VaultGate*>(page->screenWidget(HomeScreen::vaultGate));
        ASSERT_NE(gate, nullptr);
        ASSERT_TRUE(ui::waitUntil([&] { return !gate->isLoading(); }));
        ui::click(gate->welcome()->createButton());
        auto* create = waitForFloatingWidget<CreateVaultDialog>(&window);
        ASSERT_NE(create, nullptr);
        ASSERT_TRUE(ui::waitUntil([&] { return bool(create->knownVaultsLoaded()); }));
        create->nameField()->clear();
        ui::keyClicks(create->nameField(), QStringLiteral("Floating"));
        ui::click(create->createButton());
        auto* password = waitForFloatingWidget<MasterPasswordDialog>(&window);
        ASSERT_NE(password, nullptr);
        ui::keyClicks(password->passwordField(), QStringLiteral("Tall-Oak-7731"));
        ui::keyClicks(password->confirmField(), QStringLiteral("Tall-Oak-7731"));
        ui::click(password->submitButton());
        ASSERT_TRUE(ui::waitUntil([&] { return page->currentScreen() == HomeScreen::mainContent; }, kFloatingSlow));

        HomeVaultFlow* flow = window.notesApp()->vaultFlow();
        ASSERT_TRUE(ui::waitUntil([&] { return flow->library()->isVisible(); }, kFloatingSlow));
        ui::click(flow->library()->findChild<QWidget*>(QStringLiteral("libraryNewNote")));
        ASSERT_TRUE(ui::waitUntil([&] { return flow->openNoteId().has_value(); }, kFloatingSlow));
        const QString noteId = *flow->openNoteId();
        EditorPane* pane = flow->editorPane();
        ASSERT_TRUE(ui::waitUntil([&] { return pane->editor() && !pane->editor()->isLoadingDocument(); }, kFloatingSlow));
        QApplication::setActiveWindow(&window);
        pane->focusEditor();
        RichDocEditor* editor = pane->editor();
        DocumentView* view = editor->view();
        ASSERT_TRUE(ui::waitUntil([&] { return view->hasFocus(); }, kFloatingSlow));

        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(view, QStringLiteral("Walnut crack"));
        ui::settle(20);
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
        SelectionToolbar& toolbar = editor->floatingTools()->toolbar();
        ASSERT_TRUE(ui::waitUntil([&] { return toolbar.isShown(); }, kFloatingSlow));
        auto* bold = toolbar.panel()->findChild<QToolButton*>(QStringLiteral("bold"));
        ASSERT_NE(bold, nullptr);
        QTest::mouseClick(bold, Qt::LeftButton);
        EXPECT_TRUE(view->hasFocus()) << "the toolbar leaves the focus in the note";

        EncryptedRepo* repo = flow->session()->repo();
        std::string dump;
        const bool stored = ui::waitUntil(
            [&] {
                const auto json = test::runTask(repo->readPrimaryJson(noteId));
                if (!json)
                    return false;
                dump = json->dump();
                return dump.find("Walnut crack") != std::string::npos && dump.find("bold") != std::string::npos;
            },
            kFloatingSlow);
        EXPECT_TRUE(stored) << dump;
    }
    qputenv("HOME", savedHome);
}
