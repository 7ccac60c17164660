// The Markdown mode in the main window: the toolbar's More menu switches the open note to
// the source, typing and a toolbar command edit it, the preview shows it, and back in the
// block editor the stored note holds what was typed.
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
#include "widgets/markdown/editor_toolbar.h"
#include "widgets/markdown/markdown_body.h"
#include "widgets/markdown/markdown_preview.h"
#include "widgets/markdown/markdown_source_edit.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/vault/ui_events.h"

#include <QMenu>
#include <QToolButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace zn;
namespace ui = zn::test::ui;

namespace {

constexpr int kMdFlowSlow = 120000; // key derivation under the sanitizers on a loaded machine

struct MarkdownModeFlowTest : test::mainwin::MainWindowTest {};

void mdChooseMore(EditorPane* pane, const QString& label)
{
    for (QAction* a : pane->toolbar()->menu(QStringLiteral("more"))->actions())
        if (a->text() == label) {
            a->trigger();
            ui::settle(50);
            return;
        }
    ADD_FAILURE() << "no entry " << label.toStdString();
}

TEST_F(MarkdownModeFlowTest, SourceAndPreviewFromTheToolbarKeepWhatWasTyped)
{
    QDir().mkpath(tmp.path() + QStringLiteral("/Documents"));
    MainWindow window;
    window.resize(1100, 720);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_NO_FATAL_FAILURE(
        test::mainwin::createVaultThroughGate(&window, QStringLiteral("Quarry"), QStringLiteral("Slate-Hill-4410")));
    HomeVaultFlow* flow = window.notesApp()->vaultFlow();
    ASSERT_TRUE(ui::waitUntil([&] { return flow->library()->isVisible(); }, kMdFlowSlow));
    ui::click(flow->library()->findChild<QWidget*>(QStringLiteral("libraryNewNote")));
    ASSERT_TRUE(ui::waitUntil([&] { return flow->openNoteId().has_value(); }, kMdFlowSlow));
    const QString noteId = *flow->openNoteId();
    EditorPane* pane = flow->editorPane();
    ASSERT_TRUE(ui::waitUntil([&] { return pane->editor() && !pane->editor()->isLoadingDocument(); }, kMdFlowSlow));
    QApplication::setActiveWindow(&window);

    mdChooseMore(pane, QStringLiteral("Markdown (with preview)"));
    ASSERT_FALSE(pane->isWysiwyg());
    MarkdownSourceEdit* source = pane->markdownBody()->source();
    ASSERT_TRUE(source->isVisible());
    source->setFocus();
    QTest::keyClick(source, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(source, Qt::Key_Return);
    QTest::keyClicks(source, QStringLiteral("- granite"));
    QTest::keyClick(source, Qt::Key_Return);
    QTest::keyClicks(source, QStringLiteral("marble $x^2$"));
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(source, Qt::Key_Left, Qt::ShiftModifier);
    QTest::mouseClick(pane->toolbar()->button(QStringLiteral("bold")), Qt::LeftButton);
    ui::settle(50);
    EXPECT_TRUE(source->toPlainText().contains(QStringLiteral("- granite\n- marble **$x^2$**")))
        << source->toPlainText().toStdString();
    test::mainwin::saveShot(&window, QStringLiteral("markdown_flow_source_light.png"));

    mdChooseMore(pane, QStringLiteral("Toggle Preview"));
    MarkdownPreview* preview = pane->markdownBody()->preview();
    ASSERT_TRUE(preview->isVisible());
    EXPECT_TRUE(preview->toPlainText().contains(QStringLiteral("granite")));
    test::mainwin::saveShot(&window, QStringLiteral("markdown_flow_preview_light.png"));
    window.notesApp()->setThemeMode(ThemeMode::dark);
    test::mainwin::saveShot(&window, QStringLiteral("markdown_flow_preview_dark.png"));
    mdChooseMore(pane, QStringLiteral("Toggle Preview"));
    test::mainwin::saveShot(&window, QStringLiteral("markdown_flow_source_dark.png"));

    mdChooseMore(pane, QStringLiteral("Rich Text Editor"));
    ASSERT_TRUE(pane->isWysiwyg());
    EncryptedRepo* repo = flow->session()->repo();
    std::string dump;
    const bool stored = ui::waitUntil(
        [&] {
            const auto json = test::runTask(repo->readPrimaryJson(noteId));
            dump = json ? json->dump() : std::string();
            return dump.find("granite") != std::string::npos && dump.find("marble") != std::string::npos;
        },
        kMdFlowSlow);
    EXPECT_TRUE(stored) << dump;
}

} // namespace
