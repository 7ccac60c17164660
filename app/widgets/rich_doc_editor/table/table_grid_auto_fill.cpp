// The fill handle: dragging it from the edited cell continues the cell's value.
#include "core/editor/kx_table_node.h"
#include "core/editor/table/table_auto_fill.h"
#include "core/editor/table/table_edit_host.h"
#include "widgets/rich_doc_editor/table/table_fill_handle.h"
#include "widgets/rich_doc_editor/table/table_grid_widget.h"

#include <QPlainTextEdit>

namespace zn {

QWidget* TableGridWidget::fillHandle() const
{
    return _fillHandle && _fillHandle->isVisible() ? _fillHandle.data() : nullptr;
}

void TableGridWidget::placeFillHandle()
{
    if (!_editor) {
        if (_fillHandle)
            _fillHandle->hide();
        return;
    }
    if (!_fillHandle) {
        QPointer<TableGridWidget> self(this);
        TableFillHandle::Callbacks callbacks;
        callbacks.down = [self] {
            if (self)
                self->fillHandleDown();
        };
        callbacks.move = [self](QPoint globalPos) {
            if (self)
                self->fillHandleMove(globalPos);
        };
        callbacks.up = [self] {
            if (self)
                self->fillHandleUp();
        };
        _fillHandle = new TableFillHandle(inkAt(0.45), std::move(callbacks), this);
    }
    const QRect cell = cellRect(_editRow, _editCol);
    _fillHandle->move(cell.bottomRight() - QPoint(TableFillHandle::kHitSize - 1, TableFillHandle::kHitSize - 1));
    _fillHandle->show();
    _fillHandle->raise();
}

void TableGridWidget::fillHandleDown()
{
    if (!_editor)
        return;
    if (_lastFillDown.isValid() && _lastFillDown.elapsed() < kFillDoublePressMs) {
        _lastFillDown.invalidate();
        fillEntireColumn(_editRow, _editCol);
        return;
    }
    _lastFillDown.start();
    _fillStart = std::make_pair(_editRow, _editCol);
    _fillEnd = *_fillStart;
    update();
}

void TableGridWidget::fillHandleMove(QPoint globalPos)
{
    if (!_fillStart)
        return;
    const QPoint local = mapFromGlobal(globalPos);
    const int row = _geometry.rowAt(local.y() - kColumnHeaderHeight);
    const int col = _geometry.colAt(local.x() - columnsLeft() + horizontalOffset());
    if (std::make_pair(row, col) == _fillEnd)
        return;
    _fillEnd = {row, col};
    update();
}

void TableGridWidget::fillHandleUp()
{
    if (!_fillStart)
        return;
    const auto [r0, c0] = *_fillStart;
    const auto [r1, c1] = _fillEnd;
    _fillStart.reset();
    update();
    TableEditHost::CellBatch batch;
    for (auto& cell : tableAutoFillCells(*_node, r0, c0, r1, c1))
        if (std::get<2>(cell) != _node->cellAt(std::get<0>(cell), std::get<1>(cell)).toPlainText())
            batch.cells.push_back(std::move(cell));
    if (!batch.cells.empty())
        _host->updateCells(_node->id(), batch, QStringLiteral("tableFill"));
    if (_editor)
        _editor->setFocus(Qt::OtherFocusReason);
}

void TableGridWidget::fillEntireColumn(int row, int col)
{
    _fillStart.reset();
    const int extent = tableAutoFillColumnExtent(*_node, row, col);
    if (extent == row)
        return;
    const auto cells = tableAutoFillCells(*_node, row, col, extent, col);
    commitEditing();
    TableEditHost::CellBatch batch;
    batch.cells = cells;
    _host->updateCells(_node->id(), batch, QStringLiteral("tableFill"));
    _anchorRow = row;
    _anchorCol = col;
    _activeRow = extent;
    _activeCol = col;
    update();
}

bool TableGridWidget::inFillPreview(int row, int col) const
{
    if (!_fillStart)
        return false;
    const auto [r0, c0] = *_fillStart;
    const auto [r1, c1] = _fillEnd;
    if (row == r0 && col == c0)
        return false;
    return row >= std::min(r0, r1) && row <= std::max(r0, r1) && col >= std::min(c0, c1) && col <= std::max(c0, c1);
}

} // namespace zn
