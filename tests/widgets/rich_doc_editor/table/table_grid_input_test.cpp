#include "core/editor/table/table_clipboard.h"
#include "core/editor/table/table_edit_host.h"
#include "core/editor/table/table_metadata.h"
#include "table_host_fixture.h"
#include "widgets/rich_doc_editor/table/table_function_list.h"
#include "widgets/rich_editor/math/math_edit_dialog.h"

#include <QBuffer>
#include <QClipboard>
#include <QMimeData>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace zn;
using zn::table_test::TableHost;

namespace {

const QString kFourRows =
    QStringLiteral("Intro\n\n| Name | Qty | Note |\n|---|---|---|\n| pear | 3 | a |\n| fig | 10 | b |\n| kiwi | 7 | c |\n\nAfter\n");

// A move of the mouse with the left button held, as a drag delivers it.
void dragTo(QWidget* w, QPoint pos)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

QPoint rowHeaderAt(TableGridWidget* g, int row)
{
    return {g->frameLeft() + TableGridWidget::kRowHeaderWidth / 2, g->cellRect(row, 0).center().y()};
}

QPoint colHeaderAt(TableGridWidget* g, int col)
{
    return {g->cellRect(0, col).center().x(), TableGridWidget::kColumnHeaderHeight / 2};
}

QStringList columnTexts(const TableHost& h, int col)
{
    QStringList out;
    for (int r = 0; r < h.tables()[0]->rowCount(); ++r)
        out << h.cell(r, col);
    return out;
}

TEST(TableGridHeaders, ALongPressOnAHeaderDragsTheRowOrColumnToAnotherPlace)
{
    TableHost h(kFourRows);
    TableGridWidget* g = h.grid();
    ASSERT_TRUE(g);
    h.click(g, 1, 2);

    // A quick press and drag only selects: no move.
    QTest::mousePress(g, Qt::LeftButton, {}, rowHeaderAt(g, 1));
    dragTo(g, rowHeaderAt(g, 3));
    QTest::mouseRelease(g, Qt::LeftButton, {}, rowHeaderAt(g, 3));
    EXPECT_EQ(columnTexts(h, 0), (QStringList{"Name", "pear", "fig", "kiwi"}));

    // Held for the long press, the row follows the pointer and drops on row 3's header.
    QTest::mousePress(g, Qt::LeftButton, {}, rowHeaderAt(g, 1));
    QTest::qWait(TableGridWidget::kHeaderLongPressMs + 80);
    EXPECT_EQ(g->draggingRow(), 1);
    dragTo(g, rowHeaderAt(g, 1));
    EXPECT_EQ(g->rowDropTarget(), -1); // its own header refuses
    dragTo(g, rowHeaderAt(g, 3));
    EXPECT_EQ(g->rowDropTarget(), 3);
    QTest::mouseRelease(g, Qt::LeftButton, {}, rowHeaderAt(g, 3));
    TableHost::settle();
    EXPECT_EQ(columnTexts(h, 0), (QStringList{"Name", "fig", "kiwi", "pear"}));
    g = h.grid();
    EXPECT_EQ(g->activeRow(), 3);
    EXPECT_EQ(g->draggingRow(), -1);
    EXPECT_EQ(g->rowDropTarget(), -1);

    // A column, with its stored width.
    g->host().updateMetadata(g->node()->id(), table_keys::columnWidths, QVariantList{150, 90, 200});
    TableHost::settle();
    g = h.grid();
    QTest::mousePress(g, Qt::LeftButton, {}, colHeaderAt(g, 2));
    QTest::qWait(TableGridWidget::kHeaderLongPressMs + 80);
    EXPECT_EQ(g->draggingCol(), 2);
    dragTo(g, colHeaderAt(g, 0));
    EXPECT_EQ(g->colDropTarget(), 0);
    QTest::mouseRelease(g, Qt::LeftButton, {}, colHeaderAt(g, 0));
    TableHost::settle();
    EXPECT_EQ(h.cell(0, 0), QStringLiteral("Note"));
    EXPECT_EQ(h.tables()[0]->metadata().value(table_keys::columnWidths).toList(), (QVariantList{200, 150, 90}));
    EXPECT_EQ(h.grid()->activeCol(), 0);

    // Each move is one undo step.
    h.undo();
    EXPECT_EQ(h.cell(0, 0), QStringLiteral("Name"));
    h.undo(); // the widths
    h.undo();
    EXPECT_EQ(columnTexts(h, 0), (QStringList{"Name", "pear", "fig", "kiwi"}));

    // Escape during a drag cancels it.
    g = h.grid();
    QTest::mousePress(g, Qt::LeftButton, {}, rowHeaderAt(g, 2));
    QTest::qWait(TableGridWidget::kHeaderLongPressMs + 80);
    dragTo(g, rowHeaderAt(g, 1));
    QTest::keyClick(g, Qt::Key_Escape);
    QTest::mouseRelease(g, Qt::LeftButton, {}, rowHeaderAt(g, 1));
    TableHost::settle();
    EXPECT_EQ(columnTexts(h, 0), (QStringList{"Name", "pear", "fig", "kiwi"}));
}

TEST(TableGridHeaders, AMoveThroughMergedCellsIsRefusedWithAMessage)
{
    TableHost h(kFourRows);
    TableGridWidget* g = h.grid();
    ASSERT_TRUE(g);
    g->host().mergeCells(g->node()->id(), 2, 0, 3, 0);
    TableHost::settle();
    g = h.grid();
    QTest::mousePress(g, Qt::LeftButton, {}, rowHeaderAt(g, 1));
    QTest::qWait(TableGridWidget::kHeaderLongPressMs + 80);
    dragTo(g, rowHeaderAt(g, 3));
    QTest::mouseRelease(g, Qt::LeftButton, {}, rowHeaderAt(g, 3));
    TableHost::settle();
    EXPECT_EQ(h.cell(1, 0), QStringLiteral("pear"));
    EXPECT_EQ(h.toastText(), QStringLiteral("Merged cells are in the way. Unmerge them to move this row or column."));
}

QPlainTextEdit* openEditor(TableHost& h, TableGridWidget* g, int row, int col)
{
    h.click(g, row, col);
    h.key(Qt::Key_F2);
    return g->cellEditor();
}

void waitForList()
{
    QTest::qWait(TableGridWidget::kFunctionListDelayMs + 60);
    TableHost::settle();
}

QStringList listNames(TableGridWidget* g)
{
    QStringList out;
    if (TableFunctionList* list = g->functionList())
        for (const auto* def : list->entries())
            out << QLatin1String(def->name);
    return out;
}

TEST(TableGridFormulaInput, TypingANameOffersFunctionsAndKeysPickOne)
{
    TableHost h(kFourRows);
    TableGridWidget* g = h.grid();
    ASSERT_TRUE(g);
    QPlainTextEdit* editor = openEditor(h, g, 1, 2);
    ASSERT_TRUE(editor);
    editor->selectAll();
    h.type(QStringLiteral("=SU"));
    waitForList();
    ASSERT_EQ(listNames(g), (QStringList{"SUM", "SUMROW", "SUMCOL"}));
    EXPECT_EQ(g->functionList()->selectedIndex(), 0);
    h.key(Qt::Key_Down);
    h.key(Qt::Key_Down);
    h.key(Qt::Key_Down); // stays on the last
    EXPECT_EQ(g->functionList()->selectedIndex(), 2);
    h.key(Qt::Key_Return); // picks, does not commit
    ASSERT_EQ(g->cellEditor(), editor);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("=SUMCOL()"));
    EXPECT_EQ(editor->textCursor().position(), 8);
    EXPECT_FALSE(g->functionList());

    // The keypad's Enter neither picks nor commits while the list shows; Escape closes only the list.
    h.type(QStringLiteral("C"));
    editor->selectAll();
    h.type(QStringLiteral("=STD"));
    waitForList();
    ASSERT_EQ(listNames(g), (QStringList{"STDEV"}));
    h.key(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(g->cellEditor(), editor);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("=STD"));
    h.key(Qt::Key_Escape);
    EXPECT_FALSE(g->functionList());
    EXPECT_EQ(g->cellEditor(), editor);

    // A click on an entry inserts it; the editor keeps the keys.
    editor->selectAll();
    h.type(QStringLiteral("=sum(B2,a"));
    waitForList();
    ASSERT_EQ(listNames(g), (QStringList{"AVG", "AVERAGE", "ABS"}));
    TableFunctionList* list = g->functionList();
    QTest::mouseClick(list, Qt::LeftButton, {}, list->entryRect(2).center());
    TableHost::settle();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("=sum(B2,ABS()"));
    EXPECT_TRUE(editor->hasFocus());
    // A digit after the name hides the list; committing closes everything.
    editor->selectAll();
    h.type(QStringLiteral("=A1"));
    waitForList();
    EXPECT_FALSE(g->functionList());
    h.key(Qt::Key_Return);
    EXPECT_FALSE(g->cellEditor());
    EXPECT_EQ(h.cell(1, 2), QStringLiteral("=A1"));
}

TEST(TableGridFormulaInput, ReferencesAreTintedAndPickedWithThePointer)
{
    TableHost h(kFourRows);
    TableGridWidget* g = h.grid();
    ASSERT_TRUE(g);
    QPlainTextEdit* editor = openEditor(h, g, 3, 2);
    ASSERT_TRUE(editor);
    editor->selectAll();
    h.type(QStringLiteral("=A1+B1:C2"));
    ASSERT_EQ(g->formulaReferences().size(), 2u);
    EXPECT_EQ(g->formulaReferences()[1].cells.size(), 4u);
    EXPECT_EQ(g->formulaReferences()[1].colorIndex, 1);

    // After an operator a press on a cell puts in its reference; a drag makes it a range.
    editor->selectAll();
    h.type(QStringLiteral("=SUM("));
    QTest::mousePress(g, Qt::LeftButton, {}, g->cellRect(1, 1).center());
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("=SUM(B2"));
    dragTo(g, g->cellRect(2, 1).center());
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("=SUM(B2:B3"));
    QTest::mouseRelease(g, Qt::LeftButton, {}, g->cellRect(2, 1).center());
    TableHost::settle();
    ASSERT_EQ(g->cellEditor(), editor); // still open and typing
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(g->formulaReferences().size(), 1u);
    h.type(QStringLiteral(")"));
    h.key(Qt::Key_Return);
    EXPECT_EQ(h.cell(3, 2), QStringLiteral("=SUM(B2:B3)"));
    EXPECT_EQ(h.grid()->shownText(3, 2), QStringLiteral("13"));

    // After a digit a click elsewhere commits the formula and moves on.
    editor = openEditor(h, h.grid(), 1, 2);
    editor->selectAll();
    h.type(QStringLiteral("=B2"));
    h.click(h.grid(), 2, 0);
    EXPECT_EQ(h.cell(1, 2), QStringLiteral("=B2"));
    EXPECT_EQ(h.grid()->activeRow(), 2);
    // In a formula the vertical arrows stay in the cell; in plain text they leave it.
    editor = openEditor(h, h.grid(), 1, 2);
    h.key(Qt::Key_Up);
    EXPECT_TRUE(h.grid()->cellEditor());
    editor->selectAll();
    h.type(QStringLiteral("x"));
    h.key(Qt::Key_Up);
    EXPECT_FALSE(h.grid()->cellEditor());
    EXPECT_EQ(h.cell(1, 2), QStringLiteral("x"));
    EXPECT_EQ(h.grid()->activeRow(), 0);
}

TEST(TableGridViewFormats, StripesFrameAlignmentAndFittingFromTheMenu)
{
    TableHost h(QStringLiteral("Intro\n\n| A | B |\n|---|---|\n| one | two |\n| a long line that wraps over several lines of the cell | x |\n"));
    TableGridWidget* g = h.grid();
    ASSERT_TRUE(g);
    // A table without widths fills the block; stripes are on.
    EXPECT_TRUE(g->zebraStripes());
    EXPECT_EQ(g->frameLeft(), 0);
    EXPECT_NEAR(g->columnsLeft() + g->gridGeometry().totalWidth() + 1, g->width(), 1.0);
    h.menu(g, "toggle_zebra");
    EXPECT_FALSE(g->zebraStripes());
    h.menu(g, "toggle_zebra");

    // Centring shrinks the table to its content and stores the widths; left again drops them.
    h.menu(g, "frame_align_center");
    g = h.grid();
    EXPECT_EQ(g->frameAlign(), TableGridWidget::FrameAlign::center);
    EXPECT_EQ(g->widthMode(), TableGridWidget::WidthMode::fitContent);
    ASSERT_EQ(h.tables()[0]->metadata().value(table_keys::columnWidths).toList().size(), 2);
    const int spare = g->width() - int(std::ceil(g->columnsLeft() - g->frameLeft() + g->gridGeometry().totalWidth() + 1));
    EXPECT_NEAR(g->frameLeft(), spare / 2, 1);
    h.menu(g, "frame_align_right");
    EXPECT_NEAR(h.grid()->frameLeft(), spare, 1);
    // Clicks find the cells where the frame now stands.
    h.click(h.grid(), 1, 1);
    EXPECT_EQ(h.grid()->activeCol(), 1);
    h.menu(h.grid(), "frame_align_left");
    EXPECT_FALSE(h.tables()[0]->metadata().value(table_keys::columnWidths).isValid());
    EXPECT_EQ(h.grid()->frameLeft(), 0);

    // Auto-fit rows stores a height per row; the wrapped text gets the tallest.
    h.menu(h.grid(), "height_fit_content");
    const auto heights = h.tables()[0]->metadata().value(table_keys::rowHeights).toList();
    ASSERT_EQ(heights.size(), 3);
    EXPECT_GE(heights[1].toInt(), 28);
    EXPECT_GT(heights[2].toInt(), heights[1].toInt());
    EXPECT_LE(heights[2].toInt(), 150);

    // Reset widths leaves stored widths alone and goes back to filling the block.
    h.menu(h.grid(), "width_fit_content");
    const QVariant fitted = h.tables()[0]->metadata().value(table_keys::columnWidths);
    h.menu(h.grid(), "width_reset");
    EXPECT_EQ(h.tables()[0]->metadata().value(table_keys::columnWidths), fitted);
    EXPECT_EQ(h.grid()->widthMode(), TableGridWidget::WidthMode::fitWindow);
}

TEST(TableGridClipboard, CopiedImagesComeBackWithTheirText)
{
    setTableImageClipboard(std::nullopt);
    TableHost h(kFourRows);
    TableGridWidget* g = h.grid();
    ASSERT_TRUE(g);
    const QString id = g->node()->id();
    g->host().updateCellImage(id, 1, 2, QStringLiteral("att://pic"));
    TableHost::settle();
    g = h.grid();
    h.click(g, 1, 1);
    h.click(g, 2, 2, Qt::ShiftModifier);
    h.key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("3\ta\n10\tb"));
    EXPECT_FALSE(h.tables()[0]->cellImageAt(1, 2));
    EXPECT_EQ(h.cell(1, 1), QString());

    // Pasted with the very same text, the image comes back; a paste that grows the table
    // puts images only into cells that were there.
    h.click(h.grid(), 1, 1);
    h.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(h.tables()[0]->cellImageAt(1, 2), std::optional<QString>(QStringLiteral("att://pic")));
    EXPECT_EQ(h.cell(2, 1), QStringLiteral("10"));
    h.click(h.grid(), 3, 2);
    h.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(h.tables()[0]->rowCount(), 5);
    EXPECT_EQ(h.tables()[0]->colCount(), 4);
    EXPECT_FALSE(h.tables()[0]->cellImageAt(3, 3)); // a column of this paste
    h.undo();
    h.click(h.grid(), 3, 1);
    h.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(h.tables()[0]->rowCount(), 5);
    EXPECT_EQ(h.tables()[0]->cellImageAt(3, 2), std::optional<QString>(QStringLiteral("att://pic")));
    h.undo();
    EXPECT_EQ(h.tables()[0]->rowCount(), 4);

    // Another text on the clipboard: no images.
    QApplication::clipboard()->setText(QStringLiteral("3\ta\n10\tb!"));
    h.click(h.grid(), 0, 0);
    h.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_FALSE(h.tables()[0]->cellImageAt(0, 1));

    // A cell holding only an image copies the empty text and pastes its image alone.
    g = h.grid();
    g->host().updateCellText(id, 1, 2, QString());
    TableHost::settle();
    h.click(h.grid(), 1, 2);
    h.key(Qt::Key_C, Qt::ControlModifier);
    h.click(h.grid(), 3, 0);
    h.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(h.tables()[0]->cellImageAt(3, 0), std::optional<QString>(QStringLiteral("att://pic")));
    EXPECT_EQ(h.cell(3, 0), QStringLiteral("kiwi"));
}

QByteArray tableTestPng(QColor color)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The note's pictures: "att://red" is red, anything else unreadable.
QCoro::Task<QByteArray> tableTestResolve(QString url)
{
    co_return url == QLatin1String("att://red") ? tableTestPng(Qt::red) : QByteArray();
}

QCoro::Task<std::optional<QString>> tableTestImport(QByteArray bytes, QString name)
{
    co_return bytes.isEmpty() ? std::nullopt : std::optional<QString>(QStringLiteral("att://red"));
}

TEST(TableGridCellImages, PicturesShowInTheirCellsAndPasteIntoTheActiveCell)
{
    TableHost h(kFourRows, {}, {}, [](RichDocEditorConfig& c) {
        c.callbacks.onImageResolve = tableTestResolve;
        c.callbacks.onImportImageBytes = tableTestImport;
    });
    TableGridWidget* g = h.grid();
    ASSERT_TRUE(g);
    // A picture on the clipboard goes into the active cell and shows there.
    h.click(g, 2, 1);
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), tableTestPng(Qt::red));
    QApplication::clipboard()->setMimeData(data);
    h.key(Qt::Key_V, Qt::ControlModifier);
    TableHost::settle();
    EXPECT_EQ(h.tables()[0]->cellImageAt(2, 1), std::optional<QString>(QStringLiteral("att://red")));
    EXPECT_EQ(h.cell(2, 1), QStringLiteral("10"));
    g = h.grid();
    g->grab(); // the first paint asks for the bytes
    TableHost::settle();
    const QImage shot = g->grab().toImage();
    const QRect cell = g->cellRect(2, 1);
    EXPECT_EQ(shot.pixelColor(cell.center().x(), cell.top() + 8), QColor(Qt::red));
    // An unreadable picture shows a placeholder, not the text's colour everywhere.
    g->host().updateCellImage(g->node()->id(), 1, 1, QStringLiteral("att://gone"));
    TableHost::settle();
    h.grid()->grab();
    TableHost::settle();
    EXPECT_NE(h.grid()->grab().toImage().pixelColor(h.grid()->cellRect(1, 1).center()), QColor(Qt::red));
    h.undo();
    h.undo();
    EXPECT_FALSE(h.tables()[0]->cellImageAt(2, 1));

    // A block of cells as text beside the picture: the text wins.
    auto* both = new QMimeData;
    both->setData(QStringLiteral("image/png"), tableTestPng(Qt::red));
    both->setText(QStringLiteral("x\ty\nz\tw"));
    QApplication::clipboard()->setMimeData(both);
    h.click(h.grid(), 1, 0);
    h.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(h.cell(2, 1), QStringLiteral("w"));
    EXPECT_FALSE(h.tables()[0]->cellImageAt(1, 0));
}

void pressHandle(QWidget* handle)
{
    QTest::mousePress(handle, Qt::LeftButton, {}, handle->rect().center());
}

TEST(TableGridAutoFill, TheFillHandleContinuesTheEditedCell)
{
    TableHost h(QStringLiteral("Intro\n\n| N | Label | Side |\n|---|---|---|\n| 3 | Week 1 | x |\n|  |  | x |\n|  |  | x |\n|  |  |  |\n|  |  |  |\n"));
    TableGridWidget* g = h.grid();
    ASSERT_TRUE(g);
    ASSERT_TRUE(openEditor(h, g, 1, 0));
    QWidget* handle = g->fillHandle();
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->geometry().bottomRight(), g->cellRect(1, 0).bottomRight());

    // A drag down three rows: 4, 5, 6 while the source stays open in its editor.
    pressHandle(handle);
    EXPECT_TRUE(g->autoFillActive());
    QMouseEvent move(QEvent::MouseMove, QPointF(handle->rect().center()), g->mapToGlobal(QPointF(g->cellRect(4, 1).center())),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->rect().center());
    TableHost::settle();
    EXPECT_EQ(columnTexts(h, 0), (QStringList{"N", "3", "4", "5", "6", ""}));
    EXPECT_TRUE(h.grid()->cellEditor());
    h.undo();
    EXPECT_EQ(columnTexts(h, 0), (QStringList{"N", "3", "", "", "", ""}));

    // A double press fills down as far as the neighbour column holds text.
    h.key(Qt::Key_Escape);
    g = h.grid();
    ASSERT_TRUE(openEditor(h, g, 1, 1));
    handle = g->fillHandle();
    ASSERT_TRUE(handle);
    pressHandle(handle);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->rect().center());
    pressHandle(handle);
    TableHost::settle();
    EXPECT_EQ(columnTexts(h, 1), (QStringList{"Label", "Week 1", "Week 2", "Week 3", "", ""}));
    EXPECT_EQ(h.grid()->selectionBounds(), (std::array<int, 4>{1, 1, 3, 1}));
}

MathEditDialog* openMathDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = dynamic_cast<MathEditDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

TEST(TableGridFormulaInput, CtrlMInsertsAFormulaIntoTheCellBeingEdited)
{
    TableHost h(kFourRows);
    TableGridWidget* g = h.grid();
    ASSERT_TRUE(g);
    QPlainTextEdit* editor = openEditor(h, g, 1, 2);
    ASSERT_TRUE(editor);
    h.key(Qt::Key_M, Qt::ControlModifier);
    MathEditDialog* dialog = openMathDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(g->cellEditor(), editor); // the edit waits for the dialog
    dialog->editor()->setPlainText(QStringLiteral("x^2"));
    dialog->submit();
    TableHost::settle();
    ASSERT_EQ(g->cellEditor(), editor);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("a$x^2$"));
    // A dismissed dialog inserts nothing. (Keys go to the editor: the offscreen window
    // does not become active again by itself once the dialog closed.)
    QTest::keyClick(editor, Qt::Key_M, Qt::ControlModifier);
    dialog = openMathDialog();
    ASSERT_TRUE(dialog);
    dialog->reject();
    TableHost::settle();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("a$x^2$"));
    QTest::keyClick(editor, Qt::Key_Return);
    TableHost::settle();
    EXPECT_EQ(h.cell(1, 2), QStringLiteral("a$x^2$"));
}

void shootInput(const char* name, const QString& paper, const QString& ink)
{
    TableHost h(QStringLiteral("Budget\n\n| Item | Q1 | Q2 | Total |\n|---|---|---|---|\n| Pears | 12 | 15 | =B2+C2 |\n"
                               "| Figs | 7 | 9 | |\n| Kiwis | 4 | 6 | |\n| Sum | | | |\n"),
                paper, ink);
    TableGridWidget* g = h.grid();
    ASSERT_TRUE(g);
    QPlainTextEdit* editor = openEditor(h, g, 2, 3);
    ASSERT_TRUE(editor);
    editor->selectAll();
    h.type(QStringLiteral("=B3+C3+S"));
    waitForList();
    h.window.grab().save(QStringLiteral("/tmp/h-table2-formula-%1.png").arg(QString::fromLatin1(name)));
    h.key(Qt::Key_Escape);
    h.key(Qt::Key_Escape);
    g = h.grid();
    h.menu(g, "frame_align_center");
    g = h.grid();
    QTest::mousePress(g, Qt::LeftButton, {}, rowHeaderAt(g, 1));
    QTest::qWait(TableGridWidget::kHeaderLongPressMs + 80);
    dragTo(g, rowHeaderAt(g, 3) + QPoint(0, 6));
    h.window.grab().save(QStringLiteral("/tmp/h-table2-move-%1.png").arg(QString::fromLatin1(name)));
    QTest::mouseRelease(g, Qt::LeftButton, {}, rowHeaderAt(g, 3));
    TableHost::settle();
    g = h.grid();
    ASSERT_TRUE(openEditor(h, g, 1, 1));
    QWidget* handle = g->fillHandle();
    ASSERT_TRUE(handle);
    pressHandle(handle);
    QMouseEvent move(QEvent::MouseMove, QPointF(handle->rect().center()), g->mapToGlobal(QPointF(g->cellRect(4, 1).center())),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    TableHost::settle();
    h.window.grab().save(QStringLiteral("/tmp/h-table2-fill-%1.png").arg(QString::fromLatin1(name)));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->rect().center());
}

TEST(TableGridInput, Screenshots)
{
    shootInput("light", {}, {});
    shootInput("dark", QStringLiteral("#1f2023"), QStringLiteral("#e8e8ea"));
}

} // namespace
