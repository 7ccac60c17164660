// Focus mode's scroll fade of the exit button and the fixed page, in the main window as a
// user meets them: a note written, focus mode by its key, the note scrolled; the page
// layout picked from the pane's More menu.
#include "main/home_vault_flow.h"
#include "main/main_window.h"
#include "main/notes_app.h"
#include "main/support/main_window_fixture.h"
#include "support/test_support.h"
#include "widgets/chrome/controls/focus_mode_exit_button.h"
#include "widgets/editor_pane/editor_pane.h"
#include "widgets/home/home_page.h"
#include "widgets/home/home_workspace.h"
#include "widgets/library/library_sidebar.h"
#include "widgets/markdown/editor_toolbar.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/vault/ui_events.h"

#include <QAction>
#include <QGraphicsOpacityEffect>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace zn;
namespace ui = zn::test::ui;

namespace {

constexpr int kSlowPage = test::mainwin::kSlowWait;

struct FocusFadeFlowTest : test::mainwin::MainWindowTest {};

double exitOpacity(FocusModeExitButton* b)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(b->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

} // namespace

TEST_F(FocusFadeFlowTest, ScrollingInFocusModeFadesTheExitButtonAndThePageMenuLaysOutPaper)
{
    QDir().mkpath(tmp.path() + QStringLiteral("/Documents"));
    const bool dark = qEnvironmentVariableIntValue("ZN_TEST_DARK") == 1;
    auto window = test::mainwin::startWindow();
    if (dark)
        window->notesApp()->setThemeMode(ThemeMode::dark);
    ASSERT_NO_FATAL_FAILURE(
        test::mainwin::createVaultThroughGate(window.get(), QStringLiteral("Paper"), QStringLiteral("Tall-Oak-7731")));
    HomeVaultFlow* flow = window->notesApp()->vaultFlow();
    ASSERT_TRUE(ui::waitUntil([&] { return flow->library()->isVisible(); }, kSlowPage));
    ui::click(flow->library()->findChild<QWidget*>(QStringLiteral("libraryNewNote")));
    ASSERT_TRUE(ui::waitUntil([&] { return flow->editorPane() && flow->editorPane()->editor(); }, kSlowPage));
    EditorPane* pane = flow->editorPane();
    ASSERT_TRUE(ui::waitUntil([&] { return !pane->editor()->isLoadingDocument(); }, kSlowPage));
    QApplication::setActiveWindow(window.get());
    pane->focusEditor();
    DocumentView* view = pane->editor()->view();
    ASSERT_TRUE(ui::waitUntil([&] { return view->hasFocus(); }, kSlowPage));
    for (int i = 0; i < 45; ++i) {
        QTest::keyClicks(view, QStringLiteral("line %1").arg(i));
        QTest::keyClick(view, Qt::Key_Return);
    }
    ui::settle(100);
    QScrollBar* bar = view->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 400);

    // Focus mode by its key; the exit button shows in full.
    HomePage* page = window->notesApp()->homePage();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_F11);
    ASSERT_TRUE(ui::waitUntil([&] { return page->viewState().focusMode; }, kSlowPage));
    FocusModeExitButton* exit = page->workspace()->focusExitButton();
    ASSERT_TRUE(ui::waitUntil([&] { return exit->isVisible(); }, kSlowPage));
    EXPECT_EQ(exitOpacity(exit), 1.0);

    // Scrolling down fades it out and lets clicks through; at rest it comes back.
    bar->setValue(0);
    ui::settle(50);
    bar->setValue(300);
    ASSERT_TRUE(ui::waitUntil([&] { return exitOpacity(exit) < 0.02; }, 2000));
    EXPECT_TRUE(exit->testAttribute(Qt::WA_TransparentForMouseEvents));
    test::mainwin::saveShot(window.get(), dark ? QStringLiteral("focus_fade_scrolled_dark.png")
                                               : QStringLiteral("focus_fade_scrolled_light.png"));
    ASSERT_TRUE(ui::waitUntil([&] { return exitOpacity(exit) > 0.98; }, 4000));
    EXPECT_FALSE(exit->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Scrolling up shows it at once.
    bar->setValue(500);
    ASSERT_TRUE(ui::waitUntil([&] { return exitOpacity(exit) < 0.02; }, 2000));
    bar->setValue(400);
    ASSERT_TRUE(ui::waitUntil([&] { return exitOpacity(exit) > 0.98; }, 1000));

    // Leaving focus mode by the button.
    ui::click(exit);
    ASSERT_TRUE(ui::waitUntil([&] { return !page->viewState().focusMode; }, kSlowPage));

    // The pane's More menu lays the note on a fixed page.
    QMenu* more = pane->toolbar()->menu(QStringLiteral("more"));
    ASSERT_NE(more, nullptr);
    QMenu* layout = pane->toolbar()->findChild<QMenu*>(QStringLiteral("toolbarMenu_pageLayout"));
    ASSERT_NE(layout, nullptr);
    Q_EMIT layout->aboutToShow();
    QAction* fixed = nullptr;
    for (QAction* a : layout->actions())
        if (a->data().toString() == QLatin1String("mode:fixed"))
            fixed = a;
    ASSERT_NE(fixed, nullptr);
    fixed->trigger();
    ASSERT_TRUE(pane->getEditorPageSizePx());
    bar->setValue(0);
    test::mainwin::saveShot(window.get(),
                            dark ? QStringLiteral("fixed_page_main_dark.png") : QStringLiteral("fixed_page_main_light.png"));
    const QRectF first = *view->nodeRect(view->document().nodeAt(view->document().nodeCount() > 1 ? 1 : 0)->id());
    EXPECT_GE(first.left(), view->stylesheet().documentPadding.left() - 0.5);
}
