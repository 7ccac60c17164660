// Moving rows and columns by a long press on their header and a drag to another header.
#include "core/editor/kx_table_node.h"
#include "core/editor/table/table_edit_host.h"
#include "widgets/rich_doc_editor/table/table_grid_widget.h"

#include <QPainter>
#include <QTimer>

namespace zn {

void TableGridWidget::startHeaderMove()
{
    if (_pressedHeader.kind == Hit::rowHeader) {
        _drag = Drag::moveRow;
        _draggingRow = _pressedHeader.row;
    } else if (_pressedHeader.kind == Hit::columnHeader) {
        _drag = Drag::moveColumn;
        _draggingCol = _pressedHeader.col;
    } else {
        return;
    }
    setCursor(Qt::ClosedHandCursor);
    update();
}

void TableGridWidget::cancelHeaderMove()
{
    _headerLongPress->stop();
    _pressedHeader = {};
    if (_drag == Drag::moveRow || _drag == Drag::moveColumn)
        _drag = Drag::none;
    _draggingRow = _draggingCol = _rowDropTarget = _colDropTarget = -1;
    unsetCursor();
    update();
}

void TableGridWidget::moveRowTo(int from, int to)
{
    _draggingRow = _rowDropTarget = -1;
    if (from == to)
        return;
    if (_host->moveRow(_node->id(), from, to))
        setActiveCell(to, _activeCol);
    update();
}

void TableGridWidget::moveColumnTo(int from, int to)
{
    _draggingCol = _colDropTarget = -1;
    if (from == to)
        return;
    _widthOverrides.clear();
    if (_host->moveColumn(_node->id(), from, to))
        setActiveCell(_activeRow, to);
    rebuildGeometry();
    update();
}

void TableGridWidget::paintHeaderMove(QPainter& p)
{
    // The dragged header follows the pointer along its axis, raised above the grid.
    QRect image;
    QString label;
    if (_draggingRow >= 0 && _draggingRow < _node->rowCount()) {
        const int h = int(_geometry.rowBottom(_draggingRow) - _geometry.rowTop(_draggingRow));
        image = QRect(_frameLead, _headerDragPos.y() - h / 2, kRowHeaderWidth, h);
        label = QString::number(_draggingRow + 1);
    } else if (_draggingCol >= 0 && _draggingCol < _node->colCount()) {
        const int w = int(_geometry.columnWidth(_draggingCol));
        image = QRect(_headerDragPos.x() - w / 2, 0, w, kColumnHeaderHeight);
        label = TableFormulaEvaluator::columnLabel(_draggingCol);
    }
    if (image.isNull() || _headerDragPos.isNull())
        return;
    p.save();
    p.setClipping(false);
    QColor shadow = Qt::black;
    shadow.setAlphaF(0.18F);
    p.fillRect(image.translated(0, 2), shadow);
    p.fillRect(image, _look.paper);
    p.fillRect(image, inkAt(0.12));
    p.setPen(inkAt(0.3));
    p.drawRect(image.adjusted(0, 0, -1, -1));
    p.setPen(_look.ink);
    p.drawText(image, Qt::AlignCenter, label);
    p.restore();
}

} // namespace zn
