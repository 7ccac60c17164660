// The tab bar as the mouse uses it: press to activate, close button and middle button to
// close, right click for the menu, a held press dragged onto another tab or off the bar.
#include "widgets/tabs/tab_bar.h"
#include "widgets/tabs/tab_strip.h"

#include "support/test_support.h"
#include "widgets/vault/ui_events.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace zn;
namespace ui = zn::test::ui;

namespace {

void send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, {});
    QApplication::sendEvent(w, &e);
}

struct TabBarTest : ::testing::Test {
    TabBar bar;
    QStringList heard;

    void SetUp() override
    {
        bar.resize(700, 36);
        bar.setTabs({{QStringLiteral("Apples"), false, {}}, {QStringLiteral("Beans"), true, {}}, {QStringLiteral("Carrots"), false, {}}}, 0);
        bar.show();
        ui::settle();
        QObject::connect(&bar, &TabBar::activateRequested, [this](int i) { heard << QStringLiteral("activate %1").arg(i); });
        QObject::connect(&bar, &TabBar::closeRequested, [this](int i) { heard << QStringLiteral("close %1").arg(i); });
        QObject::connect(&bar, &TabBar::contextMenuRequested, [this](int i, QPoint) { heard << QStringLiteral("menu %1").arg(i); });
        QObject::connect(&bar, &TabBar::reorderRequested, [this](int a, int b) { heard << QStringLiteral("reorder %1 %2").arg(a).arg(b); });
        QObject::connect(&bar, &TabBar::popOutRequested, [this](int i) { heard << QStringLiteral("popout %1").arg(i); });
        QObject::connect(&bar, &TabBar::newTabRequested, [this] { heard << QStringLiteral("new"); });
    }

    TabStrip* strip() { return bar.strip(); }
    QPoint centreOf(int i) { return strip()->tabRect(i).center() - QPoint(20, 0); }
};

TEST_F(TabBarTest, PressesActivateCloseAndAskForTheMenu)
{
    send(strip(), QEvent::MouseButtonPress, centreOf(1), Qt::LeftButton);
    send(strip(), QEvent::MouseButtonRelease, centreOf(1), Qt::LeftButton);
    send(strip(), QEvent::MouseButtonPress, centreOf(2), Qt::MiddleButton);
    send(strip(), QEvent::MouseButtonPress, centreOf(2), Qt::RightButton);
    // The close button of an inactive tab shows while hovered; pressing it closes that tab only.
    send(strip(), QEvent::MouseMove, centreOf(2), Qt::NoButton);
    send(strip(), QEvent::MouseButtonPress, strip()->closeRect(2).center(), Qt::LeftButton);
    send(strip(), QEvent::MouseButtonRelease, strip()->closeRect(2).center(), Qt::LeftButton);
    send(strip(), QEvent::MouseButtonPress, strip()->newTabRect().center(), Qt::LeftButton);
    EXPECT_EQ(heard, (QStringList{QStringLiteral("activate 1"), QStringLiteral("close 2"), QStringLiteral("menu 2"),
                                  QStringLiteral("close 2"), QStringLiteral("new")}));
}

TEST_F(TabBarTest, AHeldTabDropsBeforeAnotherOrLeavesTheBar)
{
    send(strip(), QEvent::MouseButtonPress, centreOf(2), Qt::LeftButton);
    ui::settle(TabStrip::kDragDelayMs + 100);
    send(strip(), QEvent::MouseMove, centreOf(0), Qt::LeftButton);
    send(strip(), QEvent::MouseButtonRelease, centreOf(0), Qt::LeftButton);
    // A quick press and release never drags.
    send(strip(), QEvent::MouseButtonPress, centreOf(1), Qt::LeftButton);
    send(strip(), QEvent::MouseButtonRelease, centreOf(0), Qt::LeftButton);
    // Released well below the bar: the tab goes into its own window.
    send(strip(), QEvent::MouseButtonPress, centreOf(1), Qt::LeftButton);
    ui::settle(TabStrip::kDragDelayMs + 100);
    const QPoint below = centreOf(1) + QPoint(0, 36 + TabStrip::kPopOutMargin + 20);
    send(strip(), QEvent::MouseMove, below, Qt::LeftButton);
    send(strip(), QEvent::MouseButtonRelease, below, Qt::LeftButton);
    EXPECT_EQ(heard, (QStringList{QStringLiteral("activate 2"), QStringLiteral("reorder 2 0"), QStringLiteral("activate 1"),
                                  QStringLiteral("activate 1"), QStringLiteral("popout 1")}));
}

TEST_F(TabBarTest, ACrowdedStripScrollsWithTheWheelAndTheEdgeShowsOnlyOnPaperLikeTheBar)
{
    std::vector<TabView> many(20, TabView{QStringLiteral("Note"), false, {}});
    bar.resize(600, 36);
    bar.setTabs(many, 19);
    ui::settle();
    EXPECT_EQ(strip()->tabRect(0).width(), 48);
    EXPECT_GT(strip()->width(), 600);
    bar.ensureActiveVisible();
    ui::settle(400);
    const QRect last = bar.tabRect(19);
    EXPECT_GE(last.left(), 0);
    EXPECT_LE(last.right(), 600);

    const QColor surface(0xF5, 0xF5, 0xF5);
    EXPECT_NEAR(TabBar::edgeColor(surface, surface).alphaF(), 0.22, 0.01);
    EXPECT_FALSE(TabBar::edgeColor(QColor(0x20, 0x20, 0x20), surface).isValid());
}

} // namespace
