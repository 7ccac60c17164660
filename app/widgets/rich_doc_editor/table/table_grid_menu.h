#pragma once
#include <QPoint>

class QMenu;
class QWidget;

namespace zn {

class TableEditHost;
class TableGridWidget;

// The table's context menu for the grid's selection: clipboard, rows, columns, merging,
// alignment, colours, text size, sorting and sizing. Each action's object name is its id
// ("ins_row_above", "merge_cells", "sort_asc", ...). The menu is deleted when it closes.
QMenu* createTableGridMenu(TableGridWidget& grid, TableEditHost& host, QWidget* parent);
void showTableGridMenu(TableGridWidget& grid, TableEditHost& host, const QPoint& globalPos);

} // namespace zn
