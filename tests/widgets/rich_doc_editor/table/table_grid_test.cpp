#include "core/editor/editor.h"
#include "table_host_fixture.h"
#include "core/editor/kx_table_node.h"
#include "core/editor/table/table_edit_host.h"
#include "core/editor/table/table_metadata.h"
#include "support/test_support.h"
#include "utils/clock.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_doc_editor/table/table_grid_menu.h"
#include "widgets/rich_doc_editor/table/table_grid_widget.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/rich_editor/wys_controller.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace zn;
using zn::table_test::TableHost;

namespace {

const QString kTwoByThree = QStringLiteral("Intro\n\n| Name | Qty |\n|---|---|\n| pear | 3 |\n| fig | 10 |\n\nAfter\n");

TEST(TableGrid, ShowsATableAsAGridAndTypesIntoCellsWithFormulas)
{
    TableHost h(kTwoByThree);
    TableGridWidget* g = h.grid();
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->isVisible());
    EXPECT_EQ(g->shownText(1, 0), QStringLiteral("pear"));

    h.click(g, 1, 1);
    h.type(QStringLiteral("7"));
    ASSERT_TRUE(g->cellEditor());
    h.key(Qt::Key_Return); // commits and moves down
    EXPECT_EQ(h.cell(1, 1), QStringLiteral("7"));
    EXPECT_EQ(g->activeRow(), 2);

    // A formula: typed, committed, and shown as its result.
    h.key(Qt::Key_F2);
    ASSERT_TRUE(g->cellEditor());
    g->cellEditor()->selectAll();
    h.type(QStringLiteral("=B2*3"));
    h.key(Qt::Key_Tab);
    EXPECT_EQ(h.cell(2, 1), QStringLiteral("=B2*3"));
    g = h.grid();
    EXPECT_EQ(g->shownText(2, 1), QStringLiteral("21"));

    // Escape cancels an edit; each commit is its own undo step.
    h.click(g, 1, 0);
    h.type(QStringLiteral("x"));
    h.key(Qt::Key_Escape);
    EXPECT_EQ(h.cell(1, 0), QStringLiteral("pear"));
    h.undo();
    EXPECT_EQ(h.cell(2, 1), QStringLiteral("10"));
    EXPECT_EQ(h.cell(1, 1), QStringLiteral("7"));
    h.undo();
    EXPECT_EQ(h.cell(1, 1), QStringLiteral("3"));
}

TEST(TableGrid, MergesSplitsAndInsertsThroughTheMenuEachOneUndoStep)
{
    TableHost h(kTwoByThree);
    TableGridWidget* g = h.grid();
    ASSERT_TRUE(g);
    // A drag from (1,0) to (2,1) picks the range.
    QTest::mousePress(g, Qt::LeftButton, {}, g->cellRect(1, 0).center());
    QMouseEvent move(QEvent::MouseMove, QPointF(g->cellRect(2, 1).center()), g->mapToGlobal(QPointF(g->cellRect(2, 1).center())),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g, &move);
    QTest::mouseRelease(g, Qt::LeftButton, {}, g->cellRect(2, 1).center());
    EXPECT_EQ(g->selectionBounds(), (std::array<int, 4>{1, 0, 2, 1}));

    h.menu(g, "merge_cells");
    EXPECT_EQ(h.cell(1, 0), QStringLiteral("pear\n3\nfig\n10"));
    EXPECT_EQ(tableMergedRegions(h.tables()[0]->metadata()), (std::vector<TableRegion>{{1, 0, 2, 1}}));
    g = h.grid();
    EXPECT_EQ(g->cellRect(2, 1), g->cellRect(1, 0)); // one cell on screen

    h.menu(g, "unmerge_cells");
    EXPECT_TRUE(tableMergedRegions(h.tables()[0]->metadata()).empty());
    h.undo();
    EXPECT_EQ(tableMergedRegions(h.tables()[0]->metadata()).size(), 1u);
    h.undo();
    EXPECT_EQ(h.cell(1, 0), QStringLiteral("pear"));
    EXPECT_EQ(h.cell(2, 1), QStringLiteral("10"));

    h.click(h.grid(), 0, 0);
    h.menu(h.grid(), "ins_row_below");
    h.menu(h.grid(), "ins_col_left");
    EXPECT_EQ(h.tables()[0]->rowCount(), 4);
    EXPECT_EQ(h.tables()[0]->colCount(), 3);
    EXPECT_EQ(h.cell(0, 1), QStringLiteral("Name"));
    h.undo();
    h.undo();
    EXPECT_EQ(h.tables()[0]->rowCount(), 3);
    EXPECT_EQ(h.tables()[0]->colCount(), 2);
}

TEST(TableGrid, SortsAndResizesAndUndoesEach)
{
    TableHost h(kTwoByThree);
    TableGridWidget* g = h.grid();
    ASSERT_TRUE(g);
    h.click(g, 1, 1);
    h.menu(g, "sort_desc");
    EXPECT_EQ(h.cell(1, 1), QStringLiteral("10"));
    EXPECT_EQ(h.cell(1, 0), QStringLiteral("fig"));
    EXPECT_EQ(h.cell(0, 0), QStringLiteral("Name"));

    // Drag column A's right edge in the header 60 px to the right.
    g = h.grid();
    const double before = g->gridGeometry().columnWidth(0);
    const int edgeX = g->columnsLeft() + int(g->gridGeometry().colRight(0));
    const QPoint start(edgeX, TableGridWidget::kColumnHeaderHeight / 2);
    QTest::mousePress(g, Qt::LeftButton, {}, start);
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(60, 0)), g->mapToGlobal(QPointF(start + QPoint(60, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g, &move);
    QTest::mouseRelease(g, Qt::LeftButton, {}, start + QPoint(60, 0));
    TableHost::settle();
    EXPECT_EQ(tableColumnWidth(h.tables()[0]->metadata(), 0), std::round(before + 60));
    EXPECT_EQ(h.grid()->gridGeometry().columnWidth(0), std::round(before + 60));

    h.undo();
    EXPECT_EQ(tableColumnWidth(h.tables()[0]->metadata(), 0), 140);
    h.undo();
    EXPECT_EQ(h.cell(1, 0), QStringLiteral("pear"));
}

TEST(TableGrid, CopiesAndPastesBetweenTablesAndAsPlainText)
{
    TableHost h(kTwoByThree + QStringLiteral("\n| x | y |\n|---|---|\n| 1 | 2 |\n\nEnd\n"));
    ASSERT_EQ(h.grids().size(), 2u);
    TableGridWidget* first = h.grid(0);
    h.click(first, 1, 0);
    h.click(first, 2, 1, Qt::ShiftModifier);
    h.key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("pear\t3\nfig\t10"));

    // Into the second table from its second row on: it grows by one row.
    TableGridWidget* second = h.grid(1);
    h.click(second, 1, 0);
    h.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(h.tables()[1]->rowCount(), 3);
    EXPECT_EQ(h.cell(1, 0, 1), QStringLiteral("pear"));
    EXPECT_EQ(h.cell(2, 1, 1), QStringLiteral("10"));
    h.undo();
    EXPECT_EQ(h.tables()[1]->rowCount(), 2);
    EXPECT_EQ(h.cell(1, 0, 1), QStringLiteral("1"));

    // Cut empties the range; Delete clears the active cell.
    h.click(h.grid(0), 2, 0);
    h.key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("fig"));
    EXPECT_EQ(h.cell(2, 0), QString());
    h.undo();
    EXPECT_EQ(h.cell(2, 0), QStringLiteral("fig"));
}

TEST(TableGrid, ARefusedEditTellsTheUser)
{
    TableHost h(QStringLiteral("Intro\n\n| a | b |\n|---|---|\n| 1 | 2 |\n"));
    TableGridWidget* g = h.grid();
    ASSERT_TRUE(g) << h.tables().size();
    h.click(g, 0, 0);
    h.menu(g, "del_col");
    EXPECT_EQ(h.tables()[0]->colCount(), 1);
    EXPECT_EQ(h.toastText(), QString());
    h.menu(h.grid(), "del_col");
    EXPECT_EQ(h.tables()[0]->colCount(), 1);
    EXPECT_EQ(h.toastText(), QStringLiteral("A table keeps at least one column."));
    h.menu(h.grid(), "sort_asc");
    EXPECT_EQ(h.toastText(), QStringLiteral("Sorting needs at least two rows below the header."));
}

TEST(TableGrid, PaintsOnlyTheRowsInViewOfALongTable)
{
    KXTableNode::Grid cells;
    for (int i = 0; i < 3000; ++i)
        cells.push_back({AttributedText(QString::number(i)), AttributedText(QStringLiteral("=A%1*2").arg(i + 1))});
    auto table = std::make_shared<KXTableNode>(std::move(cells), QStringLiteral("t"));
    MutableDocument document({table});
    DocumentComposer composer;
    Editor editor(document, composer);
    auto host = std::make_shared<TableEditHost>(editor, TableEditHost::Callbacks{});
    TableGridWidget grid(host, table, {}, {});
    grid.resize(400, grid.heightForWidth(400));
    EXPECT_EQ(grid.height(), TableGridWidget::kColumnHeaderHeight + 3000 * 36 + 2);
    // Drawing one page far down costs what a page costs: well under the time of all rows.
    QImage image(400, 600, QImage::Format_ARGB32);
    QElapsedTimer timer;
    timer.start();
    grid.render(&image, QPoint(), QRegion(0, 90000, 400, 600));
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_EQ(grid.shownText(2999, 1), QStringLiteral("5998"));
    EXPECT_EQ(grid.gridGeometry().rowsIn(90000 - 26, 90600 - 26).first, (90000 - 26) / 36);
}

void shoot(const char* name, const QString& paper, const QString& ink)
{
    TableHost h(QStringLiteral("Quarterly figures\n\n| Item | Q1 | Q2 | Total |\n|---|---|---|---|\n| Pears | 12 | 15 | =B2+C2 |\n"
                               "| Figs | 7 | 9 | =SUM(B3:C3) |\n| Notes | merged | | |\n| Sum | =SUM(B2:B3) | =SUM(C2:C3) | =SUM(D2:D3) |\n"),
                paper, ink);
    TableGridWidget* g = h.grid();
    ASSERT_TRUE(g);
    g->host().mergeCells(g->node()->id(), 3, 1, 3, 3);
    TableHost::settle();
    g = h.grid();
    h.click(g, 1, 3);
    h.window.grab().save(QStringLiteral("/tmp/h-table-%1.png").arg(QString::fromLatin1(name)));
}

TEST(TableGrid, Screenshots)
{
    shoot("light", {}, {});
    shoot("dark", QStringLiteral("#1f2023"), QStringLiteral("#e8e8ea"));
}

} // namespace
