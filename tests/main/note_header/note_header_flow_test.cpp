// The note header and footer over the open note in the main window: the title edited in
// the header reaches the stored note; the footer lists the notes that link here.
#include "main/home_vault_flow.h"
#include "main/main_window.h"
#include "main/notes_app.h"
#include "main/support/main_window_fixture.h"
#include "services/session/vault_session.h"
#include "services/vault/encrypted_repo.h"
#include "support/test_support.h"
#include "widgets/editor_pane/editor_pane.h"
#include "widgets/home/home_page.h"
#include "widgets/library/library_sidebar.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/vault/ui_events.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace zn;
namespace ui = zn::test::ui;

namespace {

constexpr int kHeaderFlowWait = test::mainwin::kSlowWait;

struct NoteHeaderFlowTest : test::mainwin::MainWindowTest {};

TEST_F(NoteHeaderFlowTest, TheHeaderShowsOverTheNoteAndItsTitleIsStored)
{
    QDir().mkpath(tmp.path() + QStringLiteral("/Documents"));
    auto window = test::mainwin::startWindow();
    ASSERT_NO_FATAL_FAILURE(
        test::mainwin::createVaultThroughGate(window.get(), QStringLiteral("Ledger"), QStringLiteral("Quiet-Fern-4410")));
    HomeVaultFlow* flow = window->notesApp()->vaultFlow();
    ASSERT_TRUE(ui::waitUntil([&] { return flow->library()->isVisible(); }, kHeaderFlowWait));
    ui::click(flow->library()->findChild<QWidget*>(QStringLiteral("libraryNewNote")));
    ASSERT_TRUE(ui::waitUntil([&] { return flow->openNoteId().has_value(); }, kHeaderFlowWait));
    const QString noteId = *flow->openNoteId();
    EditorPane* pane = flow->editorPane();
    ASSERT_TRUE(ui::waitUntil([&] { return pane->editor() && !pane->editor()->isLoadingDocument(); }, kHeaderFlowWait));
    QApplication::setActiveWindow(window.get());

    // The header is the document's first block and carries the title; the pane's own
    // title line is gone.
    QLineEdit* title = nullptr;
    ASSERT_TRUE(ui::waitUntil([&] { return (title = pane->titleField()) && title->isVisible()
                                         && title->objectName() == QLatin1String("noteHeaderTitle"); },
                              kHeaderFlowWait));
    EXPECT_EQ(title->text(), pane->config().note->title());
    EXPECT_EQ(pane->editor()->session().document().nodeAt(0)->id(), kVirtualHeaderId);

    QTest::mouseClick(title, Qt::LeftButton, {}, title->rect().center());
    ASSERT_TRUE(ui::waitUntil([&] { return title->hasFocus(); }, kHeaderFlowWait));
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("Orchard ledger"));
    QTest::keyClick(title, Qt::Key_Return);
    // Enter hands the keyboard to the body and the note takes the title.
    EXPECT_TRUE(ui::waitUntil([&] { return pane->editor()->view()->hasFocus(); }, kHeaderFlowWait));
    EXPECT_EQ(pane->config().note->title(), QStringLiteral("Orchard ledger"));

    EncryptedRepo* repo = flow->session()->repo();
    std::string dump;
    const bool stored = ui::waitUntil(
        [&] {
            const auto json = test::runTask(repo->readPrimaryJson(noteId));
            dump = json ? json->dump() : std::string();
            return dump.find("Orchard ledger") != std::string::npos;
        },
        kHeaderFlowWait);
    EXPECT_TRUE(stored) << dump;
    // The virtual blocks are never stored.
    EXPECT_EQ(dump.find("__kx_virtual"), std::string::npos) << dump;

    const QString dark = qEnvironmentVariable("ZN_TEST_DARK");
    if (dark == QLatin1String("1"))
        window->notesApp()->setThemeMode(ThemeMode::dark);
    test::mainwin::saveShot(window.get(), dark == QLatin1String("1") ? QStringLiteral("note_header_main_dark.png")
                                                                     : QStringLiteral("note_header_main_light.png"));
}

} // namespace
