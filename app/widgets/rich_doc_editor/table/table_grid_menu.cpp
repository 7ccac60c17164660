#include "widgets/rich_doc_editor/table/table_grid_menu.h"

#include "core/editor/kx_table_node.h"
#include "core/editor/table/table_edit_host.h"
#include "core/editor/table/table_metadata.h"
#include "l10n/s.h"
#include "widgets/rich_doc_editor/table/table_grid_widget.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPointer>

#include <array>

namespace zn {

namespace {

QString tableMenuText(const char* en, const char* zh)
{
    return S::tr(QString::fromUtf8(en), QString::fromUtf8(zh));
}

struct TableMenuColor {
    const char* en;
    const char* zh;
    const char* hex;
};

const TableMenuColor kTableCellColors[] = {
    {"Red", "红色", "#fde2e1"},    {"Orange", "橙色", "#fdebd3"}, {"Yellow", "黄色", "#fdf6c9"},
    {"Green", "绿色", "#dcf3dd"},  {"Blue", "蓝色", "#dbeafd"},   {"Purple", "紫色", "#ece1fa"},
    {"Gray", "灰色", "#e9e9eb"},
};

const TableMenuColor kTableFontColors[] = {
    {"Black", "黑色", "#000000"}, {"Red", "红色", "#d93025"},    {"Orange", "橙色", "#e8710a"},
    {"Blue", "蓝色", "#1a73e8"},  {"Green", "绿色", "#188038"},  {"Purple", "紫色", "#9334e6"},
    {"Gray", "灰色", "#80868b"},
};

} // namespace

QMenu* createTableGridMenu(TableGridWidget& grid, TableEditHost& host, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TableGridWidget> g(&grid);
    TableEditHost* h = &host;
    const QString id = grid.node()->id();
    const auto add = [menu](QMenu* into, const char* name, const QString& text, std::function<void()> run) {
        QAction* a = into->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        QObject::connect(a, &QAction::triggered, menu, [run = std::move(run)] { run(); });
        return a;
    };
    const std::array<int, 4> sel = grid.selectionBounds();
    const int top = sel[0];
    const int left = sel[1];
    const int bottom = sel[2];
    const int right = sel[3];
    const int row = grid.activeRow();
    const int col = grid.activeCol();
    const auto node = grid.node();

    add(menu, "cut", tableMenuText("Cut", "剪切"), [g] { if (g) g->cutSelection(); });
    add(menu, "copy", tableMenuText("Copy", "复制"), [g] { if (g) g->copySelection(); });
    add(menu, "paste", tableMenuText("Paste", "粘贴"), [g] { if (g) g->pasteClipboard(); });
    add(menu, "clear_cell", tableMenuText("Clear cell", "清除单元格"), [g] { if (g) g->clearSelection(); });
    menu->addSeparator();

    menu->addSection(tableMenuText("ROW", "行"));
    add(menu, "ins_row_above", tableMenuText("Insert above", "在上方插入"), [h, id, top] { h->insertRow(id, top); });
    add(menu, "ins_row_below", tableMenuText("Insert below", "在下方插入"), [h, id, bottom] { h->insertRow(id, bottom + 1); });
    add(menu, "del_row", tableMenuText("Delete", "删除"), [h, id, row] { h->removeRow(id, row); });
    menu->addSection(tableMenuText("COLUMN", "列"));
    add(menu, "ins_col_left", tableMenuText("Insert left", "在左侧插入"), [h, id, left] { h->insertColumn(id, left); });
    add(menu, "ins_col_right", tableMenuText("Insert right", "在右侧插入"), [h, id, right] { h->insertColumn(id, right + 1); });
    add(menu, "del_col", tableMenuText("Delete", "删除"), [h, id, col] { h->removeColumn(id, col); });
    menu->addSeparator();

    QAction* merge = add(menu, "merge_cells", tableMenuText("Merge cells", "合并单元格"), [g] { if (g) g->mergeSelection(); });
    merge->setEnabled(top != bottom || left != right);
    QAction* unmerge = add(menu, "unmerge_cells", tableMenuText("Unmerge cells", "取消合并"), [g] { if (g) g->unmergeActive(); });
    unmerge->setEnabled(tableMergedRegionAt(node->metadata(), row, col).has_value());
    if (node->cellImageAt(row, col))
        add(menu, "clear_cell_image", tableMenuText("Clear cell image", "清除单元格图片"),
            [h, id, row, col] { h->updateCellImage(id, row, col, std::nullopt); });

    menu->addSection(tableMenuText("CELL TEXT ALIGN", "单元格文本对齐"));
    const struct {
        const char* name;
        const char* en;
        const char* zh;
        KXColumnAlign align;
    } aligns[] = {{"col_align_left", "Left", "左对齐", KXColumnAlign::left},
                  {"col_align_center", "Center", "居中", KXColumnAlign::center},
                  {"col_align_right", "Right", "右对齐", KXColumnAlign::right}};
    for (const auto& a : aligns) {
        QAction* action = add(menu, a.name, tableMenuText(a.en, a.zh), [h, id, node, left, right, align = a.align] {
            // The selected columns take the alignment; the list is padded with "left".
            QVariantList list;
            for (int c = 0; c < node->colCount(); ++c)
                list << columnAlignName(c >= left && c <= right ? align : tableColumnAlign(node->metadata(), c));
            h->updateMetadata(id, table_keys::columnAligns, list);
        });
        action->setCheckable(true);
        action->setChecked(tableColumnAlign(node->metadata(), col) == a.align);
    }

    QMenu* cellColor = menu->addMenu(tableMenuText("CELL COLOR", "单元格颜色"));
    const auto paintCells = [h, id, top, left, bottom, right, node](const QString& key, const QVariant& value) {
        NodeMetadata m = node->metadata();
        QVariant map = m.value(key);
        for (int r = top; r <= bottom; ++r)
            for (int c = left; c <= right; ++c) {
                map = tableCellMapWith(m, key, r, c, value);
                m.set(key, map);
            }
        h->updateMetadata(id, key, map);
    };
    add(cellColor, "cell_color_clear", tableMenuText("Clear", "清除"), [paintCells] { paintCells(table_keys::cellColors, {}); });
    for (const auto& c : kTableCellColors)
        add(cellColor, (std::string("cell_color_") + c.hex).c_str(), tableMenuText(c.en, c.zh),
            [paintCells, hex = QString::fromLatin1(c.hex)] { paintCells(table_keys::cellColors, hex); });
    QMenu* fontColor = menu->addMenu(tableMenuText("TEXT COLOR", "文字颜色"));
    add(fontColor, "font_color_default", tableMenuText("Default", "默认"), [paintCells] { paintCells(table_keys::cellFontColors, {}); });
    for (const auto& c : kTableFontColors)
        add(fontColor, (std::string("font_color_") + c.hex).c_str(), tableMenuText(c.en, c.zh),
            [paintCells, hex = QString::fromLatin1(c.hex)] { paintCells(table_keys::cellFontColors, hex); });
    QMenu* fontSize = menu->addMenu(tableMenuText("TEXT SIZE", "文字大小"));
    const struct {
        const char* label;
        double factor;
    } sizes[] = {{"XS", 0.75}, {"S", 0.875}, {"M", 1.0}, {"L", 1.25}, {"XL", 1.5}, {"XXL", 2.0}};
    add(fontSize, "font_size_default", tableMenuText("Default", "默认"), [paintCells] { paintCells(table_keys::cellFontSizes, {}); });
    for (const auto& s : sizes)
        add(fontSize, (std::string("font_size_") + s.label).c_str(), QString::fromLatin1(s.label),
            // A factor of 1 is stored as no entry.
            [paintCells, f = s.factor] { paintCells(table_keys::cellFontSizes, f == 1.0 ? QVariant() : QVariant(f)); });

    menu->addSection(tableMenuText("TABLE ALIGN", "表格对齐"));
    const struct {
        const char* name;
        const char* en;
        const char* zh;
        TableGridWidget::FrameAlign align;
    } frameAligns[] = {{"frame_align_left", "Left", "左对齐", TableGridWidget::FrameAlign::left},
                       {"frame_align_center", "Center", "居中", TableGridWidget::FrameAlign::center},
                       {"frame_align_right", "Right", "右对齐", TableGridWidget::FrameAlign::right}};
    for (const auto& a : frameAligns) {
        QAction* action = add(menu, a.name, tableMenuText(a.en, a.zh), [g, align = a.align] {
            if (g)
                g->setFrameAlign(align);
        });
        action->setCheckable(true);
        action->setChecked(grid.frameAlign() == a.align);
    }
    menu->addSection(tableMenuText("STYLE", "样式"));
    QAction* zebra = add(menu, "toggle_zebra", tableMenuText("Zebra stripes", "斑马纹"), [g] {
        if (g)
            g->toggleZebraStripes();
    });
    zebra->setCheckable(true);
    zebra->setChecked(grid.zebraStripes());

    menu->addSection(tableMenuText("SORT", "排序"));
    add(menu, "sort_asc", tableMenuText("Sort A → Z", "升序 A → Z"), [h, id, col] { h->sortByColumn(id, col, true); });
    add(menu, "sort_desc", tableMenuText("Sort Z → A", "降序 Z → A"), [h, id, col] { h->sortByColumn(id, col, false); });
    menu->addSection(tableMenuText("SIZE", "尺寸"));
    add(menu, "width_fit_content", tableMenuText("Auto-fit columns", "自适应列宽"), [g] { if (g) g->autoFitColumns(); });
    add(menu, "height_fit_content", tableMenuText("Auto-fit rows", "自适应行高"), [g] { if (g) g->autoFitRows(); });
    add(menu, "width_reset", tableMenuText("Reset widths", "重置宽度"), [g] { if (g) g->resetTableWidth(); });
    add(menu, "export_csv", tableMenuText("Copy as CSV", "复制为 CSV"), [node] {
        QStringList lines;
        for (int r = 0; r < node->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < node->colCount(); ++c) {
                QString text = node->cellAt(r, c).toPlainText();
                if (text.contains(u',') || text.contains(u'"') || text.contains(u'\n'))
                    text = u'"' + text.replace(u'"', QStringLiteral("\"\"")) + u'"';
                cells << text;
            }
            lines << cells.join(u',');
        }
        QApplication::clipboard()->setText(lines.join(u'\n'));
    });
    return menu;
}

void showTableGridMenu(TableGridWidget& grid, TableEditHost& host, const QPoint& globalPos)
{
    createTableGridMenu(grid, host, &grid)->popup(globalPos);
}

} // namespace zn
