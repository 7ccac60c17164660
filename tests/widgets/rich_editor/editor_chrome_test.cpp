#include "widgets/rich_editor/editor_status_bar.h"
#include "widgets/rich_editor/insert_menu_overlay_list.h"
#include "widgets/rich_editor/note_theme_data.h"
#include "widgets/rich_editor/page_zoom_control.h"

#include <QApplication>
#include <QScrollBar>
#include <QSlider>
#include "ui_events.h"

#include <gtest/gtest.h>

using namespace zn;

TEST(EditorStatusBar, ShowsWordsAndScrollPercent)
{
    QScrollBar bar(Qt::Vertical);
    bar.setRange(0, 0);
    EditorStatusBar status;
    status.setScrollBar(&bar);
    status.setWordCount(1234);
    EXPECT_EQ(status.text(), QStringLiteral("1,234  ·  100%")); // the note fits
    bar.setRange(0, 400);
    bar.setValue(200);
    EXPECT_EQ(status.text(), QStringLiteral("1,234  ·  50%"));
    status.setAvailableWidth(300);
    EXPECT_EQ(status.text(), QStringLiteral("50%"));
}

TEST(PageZoomControl, ShowsThePercentAndAsksForClampedZoom)
{
    QWidget window;
    window.resize(600, 400);
    auto* control = new PageZoomControl(&window);
    control->move(500, 360);
    std::vector<double> asked;
    control->onZoomChanged = [&](double z) { asked.push_back(z); };
    window.show();
    control->setZoom(0.875);
    EXPECT_EQ(control->text(), QStringLiteral("88%"));
    control->setZoom(1.0);
    EXPECT_EQ(control->text(), QStringLiteral("100%"));

    EXPECT_DOUBLE_EQ(PageZoomControl::zoomAtStop(0), 0.25);
    EXPECT_DOUBLE_EQ(PageZoomControl::zoomAtStop(38), 4.0);
    for (int stop = 0; stop <= 38; ++stop)
        EXPECT_NE(PageZoomControl::zoomAtStop(stop), 1.0) << stop; // only the reset link reaches 100 %

    test::mouseClick(control);
    ASSERT_TRUE(control->popover());
    control->slider()->setValue(38);
    ASSERT_FALSE(asked.empty());
    EXPECT_DOUBLE_EQ(asked.back(), 4.0);
    test::keyClick(control->popover(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(control->popover());

    control->setPopoverDisabled(true);
    test::mouseClick(control);
    EXPECT_FALSE(control->popover());
}

TEST(NoteThemeData, TakesTheInkAndLeavesThePaperVisible)
{
    const QColor ink(Qt::white);
    const QColor paper(0x1E, 0x1F, 0x22);
    const NoteThemeData t = NoteThemeData::generate(QApplication::palette(), QApplication::font(),
                                                    QStringLiteral("Serif"), ink, paper);
    EXPECT_EQ(t.palette.color(QPalette::Text), ink);
    EXPECT_EQ(t.palette.color(QPalette::Base).alpha(), 0);
    EXPECT_EQ(t.palette.color(QPalette::ToolTipBase), paper);
    EXPECT_NEAR(t.palette.color(QPalette::Highlight).alphaF(), 0.30, 0.01);
    EXPECT_EQ(t.font.family(), QStringLiteral("Serif"));
    EXPECT_TRUE(t.styleSheet.contains(QStringLiteral("rgba(255,255,255,0.10)"))); // selected rows
}

TEST(InsertMenuOverlayList, ListsFiltersHighlightsAndSelects)
{
    QString chosen;
    InsertMenuOverlayList::Config config;
    config.selectedIndex = 3;
    config.onSelect = [&](const QString& id) { chosen = id; };
    InsertMenuOverlayList list(config);
    list.show();
    EXPECT_EQ(list.rowIds().size(), 14);
    ASSERT_TRUE(list.highlightedRow());
    EXPECT_EQ(list.highlightedRow()->property("itemId").toString(), QStringLiteral("hr"));

    config.query = QStringLiteral("c");
    config.selectedIndex = 1;
    list.reconfigure(config);
    ASSERT_TRUE(list.highlightedRow());
    EXPECT_EQ(list.highlightedRow()->property("itemId").toString(), QStringLiteral("fenceCode"));
    test::mouseClick(list.highlightedRow());
    EXPECT_EQ(chosen, QStringLiteral("fenceCode"));

    config.query = QStringLiteral("x");
    list.reconfigure(config);
    EXPECT_TRUE(list.rowIds().isEmpty());
    EXPECT_FALSE(list.highlightedRow());

    config.query.clear();
    config.selectedIndex = 40;
    list.reconfigure(config);
    EXPECT_FALSE(list.highlightedRow()); // an index past the list highlights nothing
}
