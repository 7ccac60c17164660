#include "support/test_support.h"
#include "widgets/home/home_page_fixture.h"
#include "widgets/chrome/controls/focus_mode_exit_button.h"
#include "widgets/home/edge_drag_strip.h"
#include "widgets/home/home_workspace.h"
#include "widgets/home/main_view_host.h"
#include "widgets/zindle_mobile_bottom_bar.h"

#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace zn;

namespace {

void drag(QWidget* w, int dx)
{
    const QPointF local(3, 50);
    const QPointF global = w->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent move(QEvent::MouseMove, local + QPointF(dx, 0), global + QPointF(dx, 0), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, local + QPointF(dx, 0), global + QPointF(dx, 0), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// A drag that comes to rest before the release: no fling.
void slowDrag(QWidget* w, int dx)
{
    const QPointF local(3, 50);
    const QPointF global = w->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    for (int i = 0; i < 2; ++i) {
        QMouseEvent move(QEvent::MouseMove, local + QPointF(dx, 0), global + QPointF(dx, 0), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(w, &move);
        test::settle(200);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, local + QPointF(dx, 0), global + QPointF(dx, 0), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

} // namespace

TEST(HomeLayout, ResizingAcrossTheBreakpointSwitchesBetweenSidebarAndSlidingPane)
{
    test::HomeFixture f;
    HomeWorkspace* ws = f.page->workspace();
    QWidget* column = ws->libraryColumn();
    EXPECT_FALSE(f.page->viewState().isNarrowLayout);
    EXPECT_TRUE(ws->sidebar()->isVisible());
    EXPECT_EQ(ws->sidebar()->width(), 380);
    EXPECT_TRUE(column->isVisible());
    EXPECT_TRUE(ws->sidebar()->isAncestorOf(column));
    EXPECT_FALSE(ws->bottomBar()->isVisible());
    EXPECT_GE(ws->viewHost()->x(), 380);

    f.window.resize(634, 700);
    test::settle();
    EXPECT_TRUE(f.page->viewState().isNarrowLayout);
    EXPECT_FALSE(ws->sidebar()->isVisible());
    EXPECT_TRUE(ws->bottomBar()->isVisible());
    EXPECT_FALSE(ws->pane()->isVisible()); // narrow starts with the pane closed
    EXPECT_EQ(ws->viewHost()->geometry().left(), 0);
    EXPECT_EQ(ws->viewHost()->width(), 634);

    ws->bottomBar()->button(MobileDestination::library)->click();
    ASSERT_TRUE(test::waitUntil([&] { return ws->paneValue() == 1.0; }));
    EXPECT_TRUE(ws->pane()->isVisible());
    EXPECT_TRUE(ws->pane()->isAncestorOf(column));
    EXPECT_TRUE(column->isVisible());
    EXPECT_TRUE(ws->bottomBar()->button(MobileDestination::library)->isSelectedDestination());
    // Tapping Library again closes the pane.
    ws->bottomBar()->button(MobileDestination::library)->click();
    ASSERT_TRUE(test::waitUntil([&] { return ws->paneValue() == 0.0; }));
    EXPECT_FALSE(ws->pane()->isVisible());

    f.window.resize(1000, 700);
    test::settle();
    EXPECT_FALSE(f.page->viewState().isNarrowLayout);
    EXPECT_FALSE(ws->bottomBar()->isVisible());
    EXPECT_FALSE(ws->sidebar()->isVisible()); // the pane was closed: the sidebar stays away
    EXPECT_TRUE(ws->sidebar()->isAncestorOf(column));
    // The collapse handle brings it back.
    auto* handle = ws->collapseStrip()->findChild<QAbstractButton*>(QStringLiteral("SidebarCollapseHandle"));
    ASSERT_NE(handle, nullptr);
    handle->click();
    EXPECT_TRUE(ws->sidebar()->isVisible());
}

TEST(HomeLayout, NarrowEdgeDragsOpenAndCloseThePaneAndClicksReachTheEditor)
{
    test::HomeFixture f;
    HomeWorkspace* ws = f.page->workspace();
    f.window.resize(600, 700);
    test::settle();
    ASSERT_TRUE(f.page->viewState().isNarrowLayout);
    QWidget* left = ws->leftEdgeStrip();
    ASSERT_TRUE(left->isVisible());
    EXPECT_EQ(left->width(), 40);

    // A short slow pull springs back; a long one opens the pane.
    slowDrag(left, 60);
    ASSERT_TRUE(test::waitUntil([&] { return ws->paneValue() == 0.0; }));
    EXPECT_TRUE(f.page->viewState().sidebarCollapsed);
    slowDrag(left, 300);
    ASSERT_TRUE(test::waitUntil([&] { return ws->paneValue() == 1.0; }));
    EXPECT_FALSE(f.page->viewState().sidebarCollapsed);
    EXPECT_FALSE(left->isVisible());

    // Pushing the pane's right edge far enough closes it.
    QWidget* paneEdge = ws->paneEdgeStrip();
    ASSERT_TRUE(paneEdge->isVisible());
    drag(paneEdge, -300);
    ASSERT_TRUE(test::waitUntil([&] { return ws->paneValue() == 0.0; }));
    EXPECT_TRUE(f.page->viewState().sidebarCollapsed);

    // A plain click on the strip goes to what lies under it.
    int clicks = 0;
    auto* under = new QPushButton(QStringLiteral("under"), ws->viewHost());
    under->setGeometry(0, 0, 80, 80);
    under->show();
    QObject::connect(under, &QPushButton::clicked, [&clicks] { ++clicks; });
    drag(left, 0);
    EXPECT_EQ(clicks, 1);
}

TEST(HomeLayout, FocusModeShowsItsExitButtonWhichLeavesIt)
{
    test::HomeFixture f;
    HomeWorkspace* ws = f.page->workspace();
    QWidget* exit = ws->focusExitButton();
    EXPECT_FALSE(exit->isVisible());
    f.page->toggleFocusMode();
    ASSERT_TRUE(f.page->viewState().focusMode);
    ASSERT_TRUE(exit->isVisible());
    EXPECT_EQ(exit->geometry().right(), ws->width() - 11);
    EXPECT_EQ(exit->toolTip(), QStringLiteral("Exit Focus Mode"));
    EXPECT_TRUE(ws->grab().save(test::artifactPath(QStringLiteral("home_focus_exit.png"))));
    const QPointF at(16, 16);
    QMouseEvent press(QEvent::MouseButtonPress, at, exit->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(exit, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, exit->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(exit, &release);
    EXPECT_FALSE(f.page->viewState().focusMode);
    EXPECT_FALSE(exit->isVisible());
}

TEST(HomeLayout, DraggingTheHandleClampsTheSidebarAndSavesOnRelease)
{
    int saves = 0;
    test::HomeFixture f([&](HomePage::Hooks& h) { h.saveNavPrefs = [&] { ++saves; }; });
    HomeWorkspace* ws = f.page->workspace();
    drag(ws->resizeHandle(), 70);
    EXPECT_EQ(ws->sidebar()->width(), 450);
    EXPECT_EQ(saves, 1);
    drag(ws->resizeHandle(), -2000);
    EXPECT_EQ(f.page->viewState().sidebarWidth, 240);
    drag(ws->resizeHandle(), 3000);
    EXPECT_EQ(f.page->viewState().sidebarWidth, 800);
}

TEST(HomeLayout, ScreensFollowTheVaultAndViewsKeepTheirSlots)
{
    test::HomeFixture f;
    int graphsBuilt = 0;
    f.page->setGraphBuilder([&] {
        ++graphsBuilt;
        return new QLineEdit;
    });
    EXPECT_EQ(f.page->currentScreen(), HomeScreen::mainContent);

    EXPECT_TRUE(f.page->switchMainView(MainView::graph));
    ASSERT_NE(f.page->viewHost()->slotContent(MainView::graph), nullptr);
    EXPECT_TRUE(f.page->viewHost()->slotContent(MainView::graph)->isVisible());
    EXPECT_FALSE(f.page->workspace()->sidebar()->isVisible());
    EXPECT_TRUE(test::waitUntil([&] { return f.page->viewHost()->slotContent(MainView::graph)->hasFocus(); }));
    f.page->switchMainView(MainView::editor);
    f.page->switchMainView(MainView::graph);
    EXPECT_EQ(graphsBuilt, 1); // built once, kept while hidden
    EXPECT_TRUE(f.editor->isHidden() || !f.editor->isVisible());

    // Closing the vault brings back the gate, and the views start over at the next vault.
    HomeScreenInputs closed;
    closed.bootstrapping = false;
    f.page->setScreenInputs(closed);
    EXPECT_EQ(f.page->currentScreen(), HomeScreen::vaultGate);
    EXPECT_TRUE(f.page->screenWidget(HomeScreen::vaultGate)->isVisible());
    EXPECT_NE(f.page->findChild<QWidget*>(QStringLiteral("ScreenCrossFade")), nullptr); // fading out
    EXPECT_EQ(f.page->viewState().mainView, MainView::editor);
    EXPECT_EQ(f.page->viewHost()->slotContent(MainView::graph), nullptr);
    EXPECT_FALSE(f.page->switchMainView(MainView::graph)); // no vault: nothing happens
    EXPECT_TRUE(test::waitUntil(
        [&] { return f.page->findChild<QWidget*>(QStringLiteral("ScreenCrossFade")) == nullptr; }, 1500));
}
