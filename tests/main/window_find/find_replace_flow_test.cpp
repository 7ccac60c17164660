// Find and replace and a block move in the main window on a real vault, by the keys a
// user presses, then the stored note read back from the vault.
#include "main/home_vault_flow.h"
#include "main/support/main_window_fixture.h"
#include "main/main_window.h"
#include "main/notes_app.h"
#include "services/notes/note_service.h"
#include "services/session/vault_session.h"
#include "services/vault/encrypted_repo.h"
#include "support/test_support.h"
#include "widgets/dialogs/master_password_dialog.h"
#include "widgets/editor_pane/editor_pane.h"
#include "widgets/home/home_page.h"
#include "widgets/library/library_sidebar.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/find/editor_find_controller.h"
#include "widgets/rich_editor/find/find_replace_panel.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/vault/create_vault_dialog.h"
#include "widgets/vault/ui_events.h"
#include "widgets/vault/vault_gate_screens.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace zn;
namespace ui = zn::test::ui;

namespace {

constexpr int kFindFlowSlow = 120000; // key derivation under the sanitizers on a loaded machine

struct FindReplaceFlowTest : test::mainwin::MainWindowTest {};

TEST_F(FindReplaceFlowTest, ReplaceAllAndABlockMoveReachTheStoredNote)
{
    auto owned = test::mainwin::startWindow();
    MainWindow& window = *owned;
    test::mainwin::createVaultThroughGate(&window, QStringLiteral("Meadow"), QStringLiteral("Blue-Heron-4410"));
    if (HasFatalFailure())
        return;

    HomeVaultFlow* flow = window.notesApp()->vaultFlow();
    ASSERT_TRUE(ui::waitUntil([&] { return flow->library()->isVisible(); }, kFindFlowSlow));
    ui::click(flow->library()->findChild<QWidget*>(QStringLiteral("libraryNewNote")));
    ASSERT_TRUE(ui::waitUntil([&] { return flow->openNoteId().has_value(); }, kFindFlowSlow));
    const QString noteId = *flow->openNoteId();
    EditorPane* pane = flow->editorPane();
    ASSERT_TRUE(ui::waitUntil([&] { return pane->editor() && !pane->editor()->isLoadingDocument(); }, kFindFlowSlow));
    QApplication::setActiveWindow(&window);
    pane->focusEditor();
    RichDocEditor* editor = pane->editor();
    DocumentView* view = editor->view();
    ASSERT_TRUE(ui::waitUntil([&] { return view->hasFocus(); }, kFindFlowSlow));
    auto key = [&](QWidget* w, Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(w, k, mods);
        ui::settle(20);
    };

    key(view, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(view, QStringLiteral("Plant the apple tree"));
    key(view, Qt::Key_Return);
    QTest::keyClicks(view, QStringLiteral("Water the apple beds"));
    key(view, Qt::Key_Return);
    QTest::keyClicks(view, QStringLiteral("Pick every apple"));
    ui::settle(50);

    // Ctrl+F in the editor opens its panel, not the library search.
    key(view, Qt::Key_F, Qt::ControlModifier);
    auto* finder = EditorFindController::existing(*editor);
    ASSERT_NE(finder, nullptr);
    FindReplacePanel* panel = finder->panel();
    ASSERT_TRUE(ui::waitUntil([&] { return panel->isVisible() && panel->findField()->hasFocus(); }, kFindFlowSlow));
    QTest::keyClicks(panel->findField(), QStringLiteral("apple"));
    ui::settle(20);
    EXPECT_EQ(panel->counter()->text(), "1/3");
    key(panel->findField(), Qt::Key_H, Qt::ControlModifier);
    ASSERT_TRUE(panel->replaceField()->isVisible());
    QTest::keyClicks(panel->replaceField(), QStringLiteral("pear"));
    ui::settle(HomePage::kCrossFadeMs + 300);
    EXPECT_TRUE(window.grab().toImage().save(test::artifactPath(QStringLiteral("find_main_light.png"))));
    window.notesApp()->setThemeMode(ThemeMode::dark);
    ui::settle(300);
    EXPECT_TRUE(window.grab().toImage().save(test::artifactPath(QStringLiteral("find_main_dark.png"))));
    window.notesApp()->setThemeMode(ThemeMode::light);
    ui::settle(100);

    QTest::mouseClick(panel->replaceAllButton(), Qt::LeftButton);
    ui::settle(20);
    EXPECT_EQ(panel->counter()->text(), "0/0");
    key(panel->findField(), Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
    ASSERT_TRUE(ui::waitUntil([&] { return view->hasFocus(); }, kFindFlowSlow));

    // Alt+Up moves the caret's block (the last line) above the one before it.
    key(view, Qt::Key_End, Qt::ControlModifier);
    key(view, Qt::Key_Up, Qt::AltModifier);

    EncryptedRepo* repo = flow->session()->repo();
    std::string dump;
    const bool stored = ui::waitUntil(
        [&] {
            const auto json = test::runTask(repo->readPrimaryJson(noteId));
            if (!json)
                return false;
            dump = json->dump();
            const auto plant = dump.find("Plant the pear tree");
            const auto pick = dump.find("Pick every pear");
            const auto water = dump.find("Water the pear beds");
            return plant != std::string::npos && pick != std::string::npos && water != std::string::npos
                && plant < pick && pick < water;
        },
        kFindFlowSlow);
    EXPECT_TRUE(stored) << dump;
    EXPECT_EQ(dump.find("apple"), std::string::npos) << dump;
    // What the test typed is stored before its vault goes: no write of it may reach the
    // next test's vault through the shared note service.
    test::runTask(flow->flushEditor());
    test::runTask(NoteService::instance().flushAllPrimaryJsonBarrier());
}

} // namespace
