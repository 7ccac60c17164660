#include "support/test_support.h"
#include "widgets/rich_editor/edge_handle/editor_edge_handle.h"

#include "../ui_events.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace zn;

namespace {

// A toolbox that counts what the handle asks of it.
struct EdgeToolboxProbe {
    bool open = false;
    bool introShown = false;
    int toggles = 0;
    int marks = 0;
    EdgeHandleToolbox box;
    EdgeToolboxProbe()
    {
        box.isOpen = [this] { return open; };
        box.toggle = [this] {
            open = !open;
            ++toggles;
        };
        box.introShown = [this] { return introShown; };
        box.markIntroShown = [this] {
            introShown = true;
            ++marks;
        };
    }
};

} // namespace

TEST(EditorEdgeHandle, ZonesFollowTheConfiguration)
{
    EdgeToolboxProbe probe;
    probe.introShown = true;
    // Without a toolbox there is no toolbox zone and no pulse.
    EditorEdgeHandle::Config noBox;
    noBox.showToolboxZone = true;
    noBox.showAiZone = true;
    EditorEdgeHandle aiOnly(noBox);
    EXPECT_FALSE(aiOnly.hasToolboxZone());
    EXPECT_FALSE(aiOnly.isPulsing());
    EXPECT_EQ(aiOnly.sizeHint().height(), EditorEdgeHandle::kAiZoneHeight);
    EXPECT_EQ(aiOnly.aiZoneRect().top(), 0);

    EditorEdgeHandle::Config both = noBox;
    both.toolbox = &probe.box;
    EditorEdgeHandle handle(both);
    EXPECT_TRUE(handle.hasToolboxZone());
    EXPECT_EQ(handle.sizeHint().height(), 48 + 1 + 36);
    EXPECT_EQ(handle.aiZoneRect().top(), 49); // below the divider
    EXPECT_DOUBLE_EQ(handle.tabOpacity(), 1.0);
    EXPECT_FALSE(handle.isPulsing());

    // Paper: light paper gives black tones, dark (or unreadable) paper white ones.
    const struct {
        const char* paper;
        bool dark;
        int idleAlpha;
    } papers[] = {{"FFFFFF", false, 20}, {"F5F0E6", false, 20}, {"202124", true, 26}, {"", true, 26}, {"zz", true, 26}};
    for (const auto& p : papers) {
        EditorEdgeHandle::Config c = both;
        c.paperColorHex = QString::fromLatin1(p.paper);
        handle.setConfig(c);
        EXPECT_EQ(handle.isDarkPaper(), p.dark) << p.paper;
        EXPECT_EQ(handle.tabFill().alpha(), p.idleAlpha) << p.paper;
        EXPECT_EQ(handle.tabFill().red(), p.dark ? 255 : 0) << p.paper;
    }
}

TEST(EditorEdgeHandle, ClicksToggleTheToolboxAndHandTheAiZoneToTheHost)
{
    EdgeToolboxProbe probe;
    probe.introShown = true;
    QWidget window;
    window.resize(300, 300);
    std::vector<QRect> aiTaps;
    EditorEdgeHandle::Config c;
    c.toolbox = &probe.box;
    c.showToolboxZone = true;
    c.showAiZone = true;
    c.paperColorHex = QStringLiteral("FFFFFF");
    c.onAiTap = [&](const QRect& r) { aiTaps.push_back(r); };
    auto* handle = new EditorEdgeHandle(c, &window);
    handle->move(300 - handle->width(), 100);
    window.show();
    QApplication::processEvents();

    EXPECT_EQ(handle->targetTabWidth(), 12);
    test::mouseClick(handle, handle->toolboxZoneRect().center());
    EXPECT_EQ(probe.toggles, 1);
    // With the toolbox open the tab is wide and filled even with the pointer elsewhere.
    EXPECT_EQ(handle->targetTabWidth(), 14);
    EXPECT_EQ(handle->tabFill().alpha(), 56); // black at 22 %
    test::mouseClick(handle, handle->toolboxZoneRect().center());
    EXPECT_EQ(probe.toggles, 2);
    EXPECT_EQ(handle->targetTabWidth(), 12);

    test::mouseClick(handle, handle->aiZoneRect().center());
    ASSERT_EQ(aiTaps.size(), 1u);
    EXPECT_EQ(aiTaps[0].topLeft(), handle->mapToGlobal(handle->aiZoneRect().topLeft()));
    EXPECT_EQ(aiTaps[0].size(), handle->aiZoneRect().size());

    // Hovering the tab widens it.
    QEnterEvent enter(QPointF(5, 5), handle->mapTo(&window, QPointF(5, 5)), handle->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(handle, &enter);
    EXPECT_EQ(handle->targetTabWidth(), 14);
    EXPECT_EQ(handle->tabFill().alpha(), 28); // black at 11 %
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(handle, &leave);
    EXPECT_EQ(handle->targetTabWidth(), 12);
}

TEST(EditorEdgeHandle, IntroductionPulsesThreeTimesThenIsRecordedOnce)
{
    EdgeToolboxProbe probe;
    int introCallbacks = 0;
    EditorEdgeHandle::Config c;
    c.toolbox = &probe.box;
    c.showToolboxZone = true;
    c.paperColorHex = QStringLiteral("FFFFFF");
    c.onIntroShown = [&] { ++introCallbacks; };
    EditorEdgeHandle handle(c);
    handle.show();
    EXPECT_TRUE(handle.isPulsing());
    EXPECT_LE(handle.tabOpacity(), 0.9);
    EXPECT_GE(handle.tabOpacity(), 0.3);
    // A reconfiguration does not start the pulse again.
    handle.setConfig(c);
    EXPECT_TRUE(test::waitUntil([&] { return !handle.isPulsing(); }, 9000));
    EXPECT_EQ(handle.pulseCount(), EditorEdgeHandle::kPulses);
    EXPECT_EQ(probe.marks, 1);
    EXPECT_EQ(introCallbacks, 1);
    EXPECT_DOUBLE_EQ(handle.tabOpacity(), 1.0);

    // Once shown, a new handle does not pulse.
    EditorEdgeHandle again(c);
    EXPECT_FALSE(again.isPulsing());
}

// The tab on light and dark paper beside a page, idle and with the toolbox open.
TEST(EditorEdgeHandle, ScreenshotOnLightAndDarkPaper)
{
    for (const char* paper : {"FFFDF7", "1E1F22"}) {
        EdgeToolboxProbe probe;
        probe.introShown = true;
        QWidget page;
        page.setAutoFillBackground(true);
        QPalette pal = page.palette();
        pal.setColor(QPalette::Window, QColor(QStringLiteral("#") + QString::fromLatin1(paper)));
        page.setPalette(pal);
        page.resize(160, 140);
        EditorEdgeHandle::Config c;
        c.toolbox = &probe.box;
        c.showToolboxZone = true;
        c.showAiZone = true;
        c.aiAvailable = true;
        c.paperColorHex = QString::fromLatin1(paper);
        auto* idle = new EditorEdgeHandle(c, &page);
        idle->move(60 - idle->width(), 20);
        EdgeToolboxProbe openProbe;
        openProbe.introShown = true;
        c.toolbox = &openProbe.box;
        auto* open = new EditorEdgeHandle(c, &page);
        open->move(160 - open->width(), 20);
        page.show();
        test::mouseClick(open, open->toolboxZoneRect().center());
        test::wait(250);
        const QString shot = QDir::temp().filePath(QStringLiteral("hshell-edge-%1.png").arg(QString::fromLatin1(paper)));
        EXPECT_TRUE(page.grab().save(shot));
    }
}
