#include "widgets/rich_doc_editor/table/table_grid_widget.h"

#include "core/editor/kx_table_node.h"
#include "core/editor/table/table_clipboard.h"
#include "core/editor/table/table_edit_host.h"
#include "core/editor/table/table_metadata.h"
#include "widgets/rich_doc_editor/table/table_auto_fit.h"
#include "widgets/rich_doc_editor/table/table_function_list.h"
#include "widgets/rich_doc_editor/table/table_grid_menu.h"

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace zn {

namespace {

constexpr int kTableEdgeGrab = 4;
constexpr int kTableCellPadding = 8;

QString tableCellSource(const KXTableNode& t, int row, int col)
{
    return t.cellAt(row, col).toPlainText();
}

} // namespace

TableGridWidget::TableGridWidget(std::shared_ptr<TableEditHost> host, std::shared_ptr<const KXTableNode> node, Look look,
                                 std::function<void(bool)> suppressEditorCaret, QWidget* parent)
    : QWidget(parent), _host(std::move(host)), _node(std::move(node)), _look(std::move(look)),
      _suppressCaret(std::move(suppressEditorCaret))
{
    setObjectName(QStringLiteral("tableGrid"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(_look.font);
    _hbar = new QScrollBar(Qt::Horizontal, this);
    _hbar->hide();
    connect(_hbar, &QScrollBar::valueChanged, this, [this] {
        placeEditor();
        update();
    });
    _headerLongPress = new QTimer(this);
    _headerLongPress->setSingleShot(true);
    _headerLongPress->setInterval(kHeaderLongPressMs);
    connect(_headerLongPress, &QTimer::timeout, this, [this] { startHeaderMove(); });
    _functionListTimer = new QTimer(this);
    _functionListTimer->setSingleShot(true);
    _functionListTimer->setInterval(kFunctionListDelayMs);
    connect(_functionListTimer, &QTimer::timeout, this, [this] { updateFunctionList(); });
    rebuildGeometry();
}

TableGridWidget::~TableGridWidget()
{
    delete _functionList.data();
    if (_caretSuppressed && _suppressCaret)
        _suppressCaret(false);
    if (_host && _node)
        _host->forgetActiveCellOf(_node->id());
}

void TableGridWidget::setNode(std::shared_ptr<const KXTableNode> node)
{
    if (!node)
        return;
    _node = std::move(node);
    _sheet.reset();
    _activeRow = std::clamp(_activeRow, 0, _node->rowCount() - 1);
    _activeCol = std::clamp(_activeCol, 0, _node->colCount() - 1);
    if (_anchorRow)
        _anchorRow = std::clamp(*_anchorRow, 0, _node->rowCount() - 1);
    if (_anchorCol)
        _anchorCol = std::clamp(*_anchorCol, 0, _node->colCount() - 1);
    if (_editor && (_editRow >= _node->rowCount() || _editCol >= _node->colCount()))
        cancelEditing();
    rebuildGeometry();
    updateGeometry();
    update();
}

void TableGridWidget::rebuildGeometry()
{
    _geometry.rebuild(*_node, _widthOverrides, _heightOverrides,
                      _widthMode == WidthMode::fitWindow ? fillWidthFor(width()) : 0);
    _regions.clear();
    for (const auto& r : tableMergedRegions(_node->metadata()))
        if (r.bottom < _node->rowCount() && r.right < _node->colCount())
            _regions.push_back({r.top, r.left, r.bottom, r.right});
    updateFrameLead();
    updateScrollBar();
}

TableFormulaEvaluator::Sheet& TableGridWidget::sheet()
{
    if (!_sheet) {
        // The sheet reads the node it was made for; setNode() drops it with the node.
        std::shared_ptr<const KXTableNode> node = _node;
        _sheet = std::make_unique<TableFormulaEvaluator::Sheet>(
            [node](int64_t r, int64_t c) { return tableCellSource(*node, int(r), int(c)); }, node->rowCount(),
            node->colCount());
    }
    return *_sheet;
}

QString TableGridWidget::shownText(int row, int col)
{
    const QString text = tableCellSource(*_node, row, col);
    if (!text.trimmed().startsWith(u'='))
        return text;
    return sheet().evaluateCell(row, col).value_or(text);
}

int TableGridWidget::horizontalOffset() const
{
    return _hbar->isVisible() ? _hbar->value() : 0;
}

int TableGridWidget::heightForWidth(int width) const
{
    const bool scrolls = _geometry.minimumWidth() > fillWidthFor(width) + 0.5;
    return kColumnHeaderHeight + int(std::ceil(_geometry.totalHeight())) + 2 +
           (scrolls ? _hbar->sizeHint().height() : 0);
}

QSize TableGridWidget::sizeHint() const
{
    const int w = kRowHeaderWidth + int(std::ceil(_geometry.totalWidth())) + 1;
    return {w, heightForWidth(w)};
}

void TableGridWidget::updateScrollBar()
{
    const int content = kRowHeaderWidth + int(std::ceil(_geometry.totalWidth())) + 1;
    const bool scrolls = content > width();
    _hbar->setVisible(scrolls);
    if (scrolls) {
        const int h = _hbar->sizeHint().height();
        _hbar->setGeometry(0, height() - h, width(), h);
        _hbar->setRange(0, content - width());
        _hbar->setPageStep(width());
        _hbar->setSingleStep(40);
    }
}

void TableGridWidget::resizeEvent(QResizeEvent*)
{
    rebuildGeometry();
    placeEditor();
}

QColor TableGridWidget::inkAt(double opacity) const
{
    QColor c = _look.ink;
    c.setAlphaF(float(opacity));
    return c;
}

std::optional<std::array<int, 4>> TableGridWidget::regionAt(int row, int col) const
{
    for (const auto& r : _regions)
        if (row >= r[0] && row <= r[2] && col >= r[1] && col <= r[3])
            return r;
    return std::nullopt;
}

QRect TableGridWidget::cellRect(int row, int col) const
{
    int top = row, left = col, bottom = row, right = col;
    if (const auto r = regionAt(row, col)) {
        top = (*r)[0];
        left = (*r)[1];
        bottom = (*r)[2];
        right = (*r)[3];
    }
    const int x0 = columnsLeft() - horizontalOffset();
    const QPointF a(x0 + _geometry.colLeft(left), kColumnHeaderHeight + _geometry.rowTop(top));
    const QPointF b(x0 + _geometry.colRight(right), kColumnHeaderHeight + _geometry.rowBottom(bottom));
    return QRectF(a, b).toRect();
}

std::array<int, 4> TableGridWidget::selectionBounds() const
{
    const int ar = _anchorRow.value_or(_activeRow);
    const int ac = _anchorCol.value_or(_activeCol);
    return {std::min(ar, _activeRow), std::min(ac, _activeCol), std::max(ar, _activeRow), std::max(ac, _activeCol)};
}

// --- Painting ---

void TableGridWidget::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect exposed = event->rect();
    p.fillRect(exposed, _look.paper);
    const int scrollX = horizontalOffset();
    const int gridBottom = height() - (_hbar->isVisible() ? _hbar->height() : 0);
    const double top = std::max(0, exposed.top() - kColumnHeaderHeight);
    const double bottom = std::max(0, std::min(exposed.bottom() + 1, gridBottom) - kColumnHeaderHeight);
    const double left = std::max(0, exposed.left() - columnsLeft()) + scrollX;
    const double right = std::max(0, exposed.right() + 1 - columnsLeft()) + scrollX;
    const auto [firstRow, lastRow] = _geometry.rowsIn(top, std::max(top + 1, bottom));
    const auto [firstCol, lastCol] = _geometry.colsIn(left, std::max(left + 1, right));

    p.save();
    p.setClipRect(QRect(columnsLeft(), kColumnHeaderHeight, width() - columnsLeft(), gridBottom - kColumnHeaderHeight)
                      .intersected(exposed));
    const auto [selTop, selLeft, selBottom, selRight] = selectionBounds();
    for (int r = firstRow; r <= lastRow; ++r) {
        for (int c = firstCol; c <= lastCol; ++c) {
            if (const auto region = regionAt(r, c)) {
                // A region is painted once, from its first cell or where it enters the view.
                const bool firstVisible = (r == (*region)[0] || r == firstRow) && (c == (*region)[1] || c == firstCol);
                if (!firstVisible)
                    continue;
                paintCell(p, (*region)[0], (*region)[1], cellRect(r, c));
                continue;
            }
            paintCell(p, r, c, cellRect(r, c));
        }
    }
    // The selected range, then the active cell's frame.
    const QColor accent = palette().color(QPalette::Highlight);
    if (selTop != selBottom || selLeft != selRight) {
        QColor fill = accent;
        fill.setAlpha(40);
        const QRect range = cellRect(selTop, selLeft).united(cellRect(selBottom, selRight));
        p.fillRect(range, fill);
        p.setPen(QPen(accent, 1));
        p.drawRect(range.adjusted(0, 0, -1, -1));
    }
    if (hasFocus() || _editor) {
        p.setPen(QPen(accent, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(cellRect(_activeRow, _activeCol).adjusted(1, 1, -1, -1));
    }
    p.restore();
    paintHeaders(p, exposed, firstRow, lastRow, firstCol, lastCol);
}

void TableGridWidget::paintCell(QPainter& p, int row, int col, const QRect& rect)
{
    const NodeMetadata& m = _node->metadata();
    if (const auto bg = tableCellColor(m, row, col))
        p.fillRect(rect, *bg);
    else if (row == 0)
        p.fillRect(rect, inkAt(0.06));
    else if (_zebraStripes && row % 2 == 1)
        p.fillRect(rect, inkAt(0.035));
    if (inFillPreview(row, col)) {
        QColor blue = QColor::fromRgb(0x21, 0x96, 0xF3);
        blue.setAlphaF(0.15F);
        p.fillRect(rect, blue);
    }
    if (!_formulaRefs.empty())
        if (const QColor tint = formulaTintAt(row, col); tint.isValid())
            p.fillRect(rect, tint);
    p.setPen(QPen(inkAt(0.18), 1));
    p.drawLine(rect.topRight() - QPoint(0, 0), rect.bottomRight() + QPoint(0, 1));
    p.drawLine(rect.bottomLeft() + QPoint(0, 0), rect.bottomRight() + QPoint(1, 0));
    if (row == _editRow && col == _editCol && _editor)
        return;
    const QString text = shownText(row, col);
    QRect textRect = rect;
    if (const auto image = _node->cellImageAt(row, col))
        textRect = paintCellImage(p, *image, rect, !text.isEmpty());
    if (text.isEmpty())
        return;
    QFont f = _look.font;
    if (const auto factor = tableCellFontSize(m, row, col); factor && *factor > 0)
        f.setPixelSize(std::max(1, int(std::lround(f.pixelSize() > 0 ? f.pixelSize() * *factor : 14 * *factor))));
    p.setFont(f);
    p.setPen(tableCellFontColor(m, row, col).value_or(_look.ink));
    Qt::Alignment align = Qt::AlignVCenter;
    switch (tableCellAlign(m, row, col)) {
    case KXColumnAlign::center:
        align |= Qt::AlignHCenter;
        break;
    case KXColumnAlign::right:
        align |= Qt::AlignRight;
        break;
    case KXColumnAlign::left:
        align |= Qt::AlignLeft;
        break;
    }
    p.drawText(textRect.adjusted(kTableCellPadding, 2, -kTableCellPadding, -2), int(align) | Qt::TextWordWrap, text);
}

void TableGridWidget::paintHeaders(QPainter& p, const QRect& exposed, int firstRow, int lastRow, int firstCol, int lastCol)
{
    const int scrollX = horizontalOffset();
    const auto [selTop, selLeft, selBottom, selRight] = selectionBounds();
    QFont headerFont = _look.font;
    headerFont.setPixelSize(std::max(9, int(QFontInfo(_look.font).pixelSize() * 0.8)));
    p.setFont(headerFont);
    const int gridBottom = height() - (_hbar->isVisible() ? _hbar->height() : 0);
    const QColor band = inkAt(0.05);
    const QColor selectedBand = inkAt(0.12);
    // Column letters.
    p.save();
    p.setClipRect(QRect(columnsLeft(), 0, width() - columnsLeft(), kColumnHeaderHeight).intersected(exposed));
    p.fillRect(QRect(columnsLeft(), 0, width(), kColumnHeaderHeight), _look.paper);
    for (int c = firstCol; c <= lastCol; ++c) {
        const int x = columnsLeft() - scrollX + int(_geometry.colLeft(c));
        const QRect r(x, 0, int(_geometry.columnWidth(c)), kColumnHeaderHeight);
        QColor fill = c >= selLeft && c <= selRight ? selectedBand : band;
        if (c == _draggingCol)
            fill.setAlphaF(fill.alphaF() * 0.5F);
        p.fillRect(r, fill);
        p.setPen(inkAt(0.18));
        p.drawLine(r.topRight(), r.bottomRight());
        if (c == _colDropTarget)
            p.fillRect(QRect(r.left(), 0, 2, kColumnHeaderHeight), palette().color(QPalette::Highlight));
        p.setPen(inkAt(0.6));
        p.drawText(r, Qt::AlignCenter, TableFormulaEvaluator::columnLabel(c));
    }
    p.restore();
    // Row numbers.
    p.save();
    p.setClipRect(QRect(_frameLead, kColumnHeaderHeight, kRowHeaderWidth, gridBottom - kColumnHeaderHeight).intersected(exposed));
    for (int r = firstRow; r <= lastRow; ++r) {
        const QRect rect(_frameLead, kColumnHeaderHeight + int(_geometry.rowTop(r)), kRowHeaderWidth,
                         int(_geometry.rowBottom(r) - _geometry.rowTop(r)));
        QColor fill = r >= selTop && r <= selBottom ? selectedBand : band;
        if (r == _draggingRow)
            fill.setAlphaF(fill.alphaF() * 0.5F);
        p.fillRect(rect, fill);
        p.setPen(inkAt(0.18));
        p.drawLine(rect.bottomLeft(), rect.bottomRight());
        if (r == _rowDropTarget)
            p.fillRect(QRect(rect.left(), rect.top(), kRowHeaderWidth, 2), palette().color(QPalette::Highlight));
        p.setPen(inkAt(0.6));
        p.drawText(rect, Qt::AlignCenter, QString::number(r + 1));
    }
    p.restore();
    // The corner, and the frame around the whole grid.
    p.fillRect(QRect(_frameLead, 0, kRowHeaderWidth, kColumnHeaderHeight), band);
    p.setPen(inkAt(0.3));
    // The frame runs on the last pixel of the outer cells, where their own lines are.
    const int frameRight = std::min(width() - 1, columnsLeft() - scrollX + int(_geometry.totalWidth()) - 1);
    const int frameBottom = std::min(gridBottom - 1, kColumnHeaderHeight + int(_geometry.totalHeight()) - 1);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(QPoint(_frameLead, 0), QPoint(frameRight, frameBottom)));
    p.setPen(inkAt(0.18));
    p.drawLine(columnsLeft(), 0, columnsLeft(), frameBottom);
    p.drawLine(_frameLead, kColumnHeaderHeight, frameRight, kColumnHeaderHeight);
    paintHeaderMove(p);
}

// --- Pointer ---

TableGridWidget::Hit TableGridWidget::hitAt(QPoint pos) const
{
    const int gridBottom = height() - (_hbar->isVisible() ? _hbar->height() : 0);
    if (pos.y() >= gridBottom)
        return {};
    const double x = pos.x() - columnsLeft() + horizontalOffset();
    const double y = pos.y() - kColumnHeaderHeight;
    if (x > _geometry.totalWidth() + kTableEdgeGrab || y > _geometry.totalHeight() + kTableEdgeGrab)
        return {};
    const int col = _geometry.colAt(x);
    const int row = _geometry.rowAt(y);
    if (pos.x() < _frameLead)
        return {};
    if (pos.y() < kColumnHeaderHeight && pos.x() < columnsLeft())
        return {Hit::corner, 0, 0};
    if (pos.y() < kColumnHeaderHeight) {
        // The nearer column edge within grabbing distance resizes that column.
        for (int c : {col - 1, col})
            if (c >= 0 && std::abs(x - _geometry.colRight(c)) <= kTableEdgeGrab)
                return {Hit::columnEdge, 0, c};
        return {Hit::columnHeader, 0, col};
    }
    if (pos.x() < columnsLeft()) {
        for (int r : {row - 1, row})
            if (r >= 0 && std::abs(y - _geometry.rowBottom(r)) <= kTableEdgeGrab)
                return {Hit::rowEdge, r, 0};
        return {Hit::rowHeader, row, 0};
    }
    if (x > _geometry.totalWidth() || y > _geometry.totalHeight())
        return {};
    return {Hit::cell, row, col};
}

void TableGridWidget::mousePressEvent(QMouseEvent* event)
{
    const Hit hit = hitAt(event->position().toPoint());
    // A click after an operator of a formula being typed puts in the cell's reference.
    if (event->button() == Qt::LeftButton && hit.kind == Hit::cell && _editor && startFormulaPick(hit.row, hit.col))
        return;
    if (_editor && !(hit.kind == Hit::cell && hit.row == _editRow && hit.col == _editCol))
        commitEditing();
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::RightButton) {
        if (hit.kind == Hit::cell) {
            const auto [t, l, b, r] = selectionBounds();
            if (hit.row < t || hit.row > b || hit.col < l || hit.col > r)
                setActiveCell(hit.row, hit.col);
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    switch (hit.kind) {
    case Hit::cell:
        setActiveCell(hit.row, hit.col, extend);
        _drag = Drag::cells;
        break;
    case Hit::columnHeader:
        _pressedHeader = hit;
        _headerDragPos = {};
        _headerLongPress->start();
        if (!extend || !_anchorCol)
            _anchorCol = hit.col;
        _activeCol = hit.col;
        _activeRow = 0;
        _anchorRow = _node->rowCount() - 1;
        update();
        break;
    case Hit::rowHeader:
        _pressedHeader = hit;
        _headerDragPos = {};
        _headerLongPress->start();
        if (!extend || !_anchorRow)
            _anchorRow = hit.row;
        _activeRow = hit.row;
        _activeCol = 0;
        _anchorCol = _node->colCount() - 1;
        update();
        break;
    case Hit::corner:
        _activeRow = 0;
        _activeCol = 0;
        _anchorRow = _node->rowCount() - 1;
        _anchorCol = _node->colCount() - 1;
        update();
        break;
    case Hit::columnEdge:
        _drag = Drag::columnWidth;
        _dragIndex = hit.col;
        _dragStartPos = event->position().x();
        _dragStartSize = _geometry.columnWidth(hit.col);
        _widthOverrides = _geometry.columnWidths();
        break;
    case Hit::rowEdge:
        _drag = Drag::rowHeight;
        _dragIndex = hit.row;
        _dragStartPos = event->position().y();
        _dragStartSize = _geometry.rowBottom(hit.row) - _geometry.rowTop(hit.row);
        _heightOverrides = _geometry.rowHeights();
        break;
    case Hit::none:
        break;
    }
}

void TableGridWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    switch (_drag) {
    case Drag::cells: {
        const Hit hit = hitAt(QPoint(std::clamp(pos.x(), columnsLeft(), width() - 1),
                                     std::clamp(pos.y(), kColumnHeaderHeight, height() - 1)));
        if (hit.kind == Hit::cell && (hit.row != _activeRow || hit.col != _activeCol)) {
            if (!_anchorRow) {
                _anchorRow = _activeRow;
                _anchorCol = _activeCol;
            }
            _activeRow = hit.row;
            _activeCol = hit.col;
            update();
        }
        return;
    }
    case Drag::columnWidth:
        _widthOverrides[size_t(_dragIndex)] = std::clamp(_dragStartSize + pos.x() - _dragStartPos, kTableMinColumnWidth,
                                                         kTableMaxColumnWidth);
        rebuildGeometry();
        updateGeometry();
        update();
        return;
    case Drag::rowHeight:
        _heightOverrides[size_t(_dragIndex)] = std::clamp(_dragStartSize + pos.y() - _dragStartPos, kTableMinRowHeight,
                                                          kTableMaxRowHeight);
        rebuildGeometry();
        updateGeometry();
        update();
        return;
    case Drag::moveRow: {
        // Along the rows only: the header under the pointer's height takes the drop.
        _headerDragPos = pos;
        const int row = _geometry.rowAt(pos.y() - kColumnHeaderHeight);
        _rowDropTarget = row != _draggingRow ? row : -1;
        update();
        return;
    }
    case Drag::moveColumn: {
        _headerDragPos = pos;
        const int col = _geometry.colAt(pos.x() - columnsLeft() + horizontalOffset());
        _colDropTarget = col != _draggingCol ? col : -1;
        update();
        return;
    }
    case Drag::formulaRange: {
        const Hit hit = hitAt(QPoint(std::clamp(pos.x(), columnsLeft(), width() - 1),
                                     std::clamp(pos.y(), kColumnHeaderHeight, height() - 1)));
        if (hit.kind == Hit::cell)
            updateFormulaPick(hit.row, hit.col);
        return;
    }
    case Drag::none:
        break;
    }
    const Hit hit = hitAt(pos);
    setCursor(hit.kind == Hit::columnEdge ? Qt::SplitHCursor
              : hit.kind == Hit::rowEdge  ? Qt::SplitVCursor
                                          : Qt::ArrowCursor);
}

void TableGridWidget::mouseReleaseEvent(QMouseEvent*)
{
    _headerLongPress->stop();
    _pressedHeader = {};
    const Drag drag = std::exchange(_drag, Drag::none);
    if (drag == Drag::moveRow || drag == Drag::moveColumn) {
        const int from = drag == Drag::moveRow ? _draggingRow : _draggingCol;
        const int to = drag == Drag::moveRow ? _rowDropTarget : _colDropTarget;
        cancelHeaderMove();
        if (to >= 0 && drag == Drag::moveRow)
            moveRowTo(from, to);
        else if (to >= 0)
            moveColumnTo(from, to);
        return;
    }
    if (drag == Drag::formulaRange) {
        _pickStart.reset();
        if (_editor)
            _editor->setFocus(Qt::MouseFocusReason);
        return;
    }
    if (drag == Drag::columnWidth) {
        const auto widths = std::exchange(_widthOverrides, {});
        if (std::lround(widths[size_t(_dragIndex)]) != std::lround(_dragStartSize))
            _host->updateMetadata(_node->id(), table_keys::columnWidths, tableNumberList(widths));
        rebuildGeometry();
        updateGeometry();
    } else if (drag == Drag::rowHeight) {
        const auto heights = std::exchange(_heightOverrides, {});
        if (std::lround(heights[size_t(_dragIndex)]) != std::lround(_dragStartSize))
            _host->updateMetadata(_node->id(), table_keys::rowHeights, tableNumberList(heights));
        rebuildGeometry();
        updateGeometry();
    }
}

void TableGridWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    const Hit hit = hitAt(event->position().toPoint());
    if (hit.kind == Hit::cell) {
        setActiveCell(hit.row, hit.col);
        startEditing();
    } else if (hit.kind == Hit::columnEdge) {
        const auto fit = tableAutoFitWidths(*_node, _look.font, [this](int r, int c) { return shownText(r, c); });
        setColumnWidth(hit.col, fit[size_t(hit.col)]);
    }
}

void TableGridWidget::wheelEvent(QWheelEvent* event)
{
    // Sideways wheels (and Shift+wheel) scroll the grid; upright ones scroll the note.
    const QPoint d = event->angleDelta();
    const int dx = d.x() != 0 ? d.x() : ((event->modifiers() & Qt::ShiftModifier) ? d.y() : 0);
    if (dx == 0 || !_hbar->isVisible()) {
        event->ignore();
        return;
    }
    _hbar->setValue(_hbar->value() - dx / 2);
    event->accept();
}

// --- Selection and keys ---

void TableGridWidget::setActiveCell(int row, int col, bool extend)
{
    row = std::clamp(row, 0, _node->rowCount() - 1);
    col = std::clamp(col, 0, _node->colCount() - 1);
    if (extend) {
        if (!_anchorRow) {
            _anchorRow = _activeRow;
            _anchorCol = _activeCol;
        }
    } else {
        _anchorRow.reset();
        _anchorCol.reset();
    }
    if (row != _activeRow || col != _activeCol)
        setFormulaReferences({});
    _activeRow = row;
    _activeCol = col;
    _host->reportActiveCell(_node->id(), row, col);
    ensureVisible(row, col);
    update();
}

void TableGridWidget::ensureVisible(int row, int col)
{
    Q_UNUSED(row);
    if (!_hbar->isVisible())
        return;
    const int viewWidth = width() - kRowHeaderWidth;
    const int left = int(_geometry.colLeft(col));
    const int right = int(_geometry.colRight(col));
    if (left < _hbar->value())
        _hbar->setValue(left);
    else if (right > _hbar->value() + viewWidth)
        _hbar->setValue(right - viewWidth);
}

void TableGridWidget::moveActive(int dRow, int dCol, bool extend)
{
    int row = _activeRow;
    int col = _activeCol;
    // Step over a merged region as one cell.
    if (const auto r = regionAt(row, col)) {
        if (dRow > 0)
            row = (*r)[2];
        if (dCol > 0)
            col = (*r)[3];
        if (dRow < 0)
            row = (*r)[0];
        if (dCol < 0)
            col = (*r)[1];
    }
    setActiveCell(row + dRow, col + dCol, extend);
}

void TableGridWidget::keyPressEvent(QKeyEvent* event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        cutSelection();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        pasteClipboard();
        return;
    }
    if (event->matches(QKeySequence::Undo)) {
        _host->requestEditorUndo();
        return;
    }
    if (event->matches(QKeySequence::Redo)) {
        _host->requestEditorRedo();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        _activeRow = 0;
        _activeCol = 0;
        _anchorRow = _node->rowCount() - 1;
        _anchorCol = _node->colCount() - 1;
        update();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
        moveActive(-1, 0, shift);
        return;
    case Qt::Key_Down:
        moveActive(1, 0, shift);
        return;
    case Qt::Key_Left:
        moveActive(0, -1, shift);
        return;
    case Qt::Key_Right:
        moveActive(0, 1, shift);
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (event->key() == Qt::Key_Backtab || shift) {
            if (_activeCol > 0)
                setActiveCell(_activeRow, _activeCol - 1);
            else if (_activeRow > 0)
                setActiveCell(_activeRow - 1, _node->colCount() - 1);
        } else if (_activeCol + 1 < _node->colCount()) {
            setActiveCell(_activeRow, _activeCol + 1);
        } else if (_activeRow + 1 < _node->rowCount()) {
            setActiveCell(_activeRow + 1, 0);
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        startEditing();
        return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        clearSelection();
        return;
    case Qt::Key_Escape:
        if (_drag == Drag::moveRow || _drag == Drag::moveColumn) {
            cancelHeaderMove();
        } else if (_anchorRow || _anchorCol) {
            _anchorRow.reset();
            _anchorCol.reset();
            update();
        } else {
            _host->placeCaretAfterTable(_node->id());
        }
        return;
    default:
        break;
    }
    const QString text = event->text();
    if (!ctrl && !text.isEmpty() && text.at(0).isPrint()) {
        startEditing(text, true);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TableGridWidget::event(QEvent* event)
{
    // The grid's own keys win over the window's shortcuts while it has the focus.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        for (const auto seq : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo,
                               QKeySequence::Redo, QKeySequence::SelectAll})
            if (key->matches(seq)) {
                event->accept();
                return true;
            }
        switch (key->key()) {
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F2:
            event->accept();
            return true;
        default:
            break;
        }
    }
    return QWidget::event(event);
}

void TableGridWidget::focusInEvent(QFocusEvent*)
{
    setCaretSuppressed(true);
    _host->reportActiveCell(_node->id(), _activeRow, _activeCol);
    update();
}

void TableGridWidget::focusOutEvent(QFocusEvent*)
{
    if (!_editor || !_editor->hasFocus())
        setCaretSuppressed(false);
    update();
}

void TableGridWidget::setCaretSuppressed(bool on)
{
    if (_caretSuppressed == on)
        return;
    _caretSuppressed = on;
    if (_suppressCaret)
        _suppressCaret(on);
}

// --- The inline editor ---

QPlainTextEdit* TableGridWidget::cellEditor() const
{
    return _editor.data();
}

void TableGridWidget::startEditing(const QString& initialText, bool replace)
{
    if (_editor)
        return;
    if (const auto r = regionAt(_activeRow, _activeCol)) {
        _activeRow = (*r)[0];
        _activeCol = (*r)[1];
    }
    _editRow = _activeRow;
    _editCol = _activeCol;
    auto* editor = new QPlainTextEdit(this);
    editor->setFrameShape(QFrame::NoFrame);
    editor->setFont(_look.font);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setTabChangesFocus(false);
    QPalette pal = editor->palette();
    pal.setColor(QPalette::Base, _look.paper);
    pal.setColor(QPalette::Text, _look.ink);
    editor->setPalette(pal);
    editor->setPlainText(replace ? initialText : tableCellSource(*_node, _editRow, _editCol));
    editor->moveCursor(QTextCursor::End);
    editor->installEventFilter(this);
    _editor = editor;
    connect(editor, &QPlainTextEdit::textChanged, this, [this] { onEditorChanged(); });
    connect(editor, &QPlainTextEdit::cursorPositionChanged, this, [this] { onEditorChanged(); });
    onEditorChanged();
    placeEditor();
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
    update();
}

void TableGridWidget::placeEditor()
{
    placeFillHandle();
    if (!_editor)
        return;
    _editor->setGeometry(cellRect(_editRow, _editCol).adjusted(2, 2, -2, -2));
}

bool TableGridWidget::commitEditing()
{
    if (!_editor)
        return false;
    const QString text = _editor->toPlainText();
    const int row = _editRow;
    const int col = _editCol;
    hideFunctionList();
    QPointer<QPlainTextEdit> editor = _editor;
    _editor.clear();
    _editRow = _editCol = -1;
    editor->disconnect(this);
    editor->removeEventFilter(this);
    editor->hide();
    editor->deleteLater();
    placeFillHandle();
    setFocus(Qt::OtherFocusReason);
    update();
    if (row < _node->rowCount() && col < _node->colCount() && text != tableCellSource(*_node, row, col))
        return _host->updateCellText(_node->id(), row, col, text);
    return false;
}

void TableGridWidget::cancelEditing()
{
    if (!_editor)
        return;
    hideFunctionList();
    QPointer<QPlainTextEdit> editor = _editor;
    _editor.clear();
    _editRow = _editCol = -1;
    editor->disconnect(this);
    editor->removeEventFilter(this);
    editor->hide();
    editor->deleteLater();
    placeFillHandle();
    setFocus(Qt::OtherFocusReason);
    update();
}

bool TableGridWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != _editor.data())
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut) {
        auto* fe = static_cast<QFocusEvent*>(event);
        // A popup (the context menu) takes focus for a while; the edit stays open.
        if (fe->reason() != Qt::PopupFocusReason)
            QMetaObject::invokeMethod(this, [this, guard = QPointer<QPlainTextEdit>(_editor)] {
                if (guard && guard == _editor && !_editor->hasFocus() && _drag != Drag::formulaRange && !_fillStart &&
                    !_overlayOpen)
                    commitEditing();
            }, Qt::QueuedConnection);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (handleFunctionListKey(key))
        return true;
    if (key->key() == Qt::Key_M && key->modifiers() == Qt::ControlModifier) {
        openFormulaDialogForCell();
        return true;
    }
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        // In a formula the arrows stay put; in plain text they leave the cell.
        if (key->modifiers() & ~(Qt::KeypadModifier))
            return false;
        if (!_editor->toPlainText().startsWith(u'=')) {
            commitEditing();
            moveActive(key->key() == Qt::Key_Up ? -1 : 1, 0, false);
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (shift)
            return false; // a line break inside the cell
        commitEditing();
        moveActive(1, 0, false);
        return true;
    case Qt::Key_Tab:
        commitEditing();
        moveActive(0, 1, false);
        return true;
    case Qt::Key_Backtab:
        commitEditing();
        moveActive(0, -1, false);
        return true;
    case Qt::Key_Escape:
        cancelEditing();
        return true;
    default:
        return false;
    }
}

// --- Clipboard and menu actions ---

void TableGridWidget::copySelection()
{
    const auto [t, l, b, r] = selectionBounds();
    const QString text = tableClipboardText(*_node, t, l, b, r);
    QApplication::clipboard()->setText(text);
    setTableImageClipboard(TableImageClipboard{tableClipboardImages(*_node, t, l, b, r), text});
}

void TableGridWidget::cutSelection()
{
    copySelection();
    clearSelection();
}

void TableGridWidget::pasteClipboard()
{
    if (pasteImageToActiveCell())
        return;
    pasteIntoTable(*_host, _node->id(), _activeRow, _activeCol, QApplication::clipboard()->text());
}

void TableGridWidget::clearSelection()
{
    const auto [t, l, b, r] = selectionBounds();
    TableEditHost::CellBatch batch;
    for (int row = t; row <= b; ++row)
        for (int col = l; col <= r; ++col) {
            batch.cells.emplace_back(row, col, QString());
            if (_node->cellImageAt(row, col))
                batch.images.emplace_back(row, col, std::nullopt);
        }
    _host->updateCells(_node->id(), batch, QStringLiteral("tableClear"));
}

void TableGridWidget::mergeSelection()
{
    const auto [t, l, b, r] = selectionBounds();
    const QString id = _node->id();
    if (_host->mergeCells(id, t, l, b, r)) {
        _anchorRow.reset();
        _anchorCol.reset();
        _activeRow = t;
        _activeCol = l;
        update();
    }
}

void TableGridWidget::unmergeActive()
{
    _host->unmergeCells(_node->id(), _activeRow, _activeCol);
}

void TableGridWidget::autoFitColumns()
{
    const auto widths = tableAutoFitWidths(*_node, _look.font, [this](int r, int c) { return shownText(r, c); });
    _widthMode = WidthMode::fitContent;
    if (!_host->updateMetadata(_node->id(), table_keys::columnWidths, tableNumberList(widths)))
        rebuildGeometry();
}

void TableGridWidget::setColumnWidth(int col, double width)
{
    auto widths = _geometry.columnWidths();
    if (col < 0 || col >= int(widths.size()))
        return;
    widths[size_t(col)] = std::clamp(width, kTableMinColumnWidth, kTableMaxColumnWidth);
    _host->updateMetadata(_node->id(), table_keys::columnWidths, tableNumberList(widths));
}

void TableGridWidget::contextMenuEvent(QContextMenuEvent* event)
{
    showMenu(event->globalPos());
}

void TableGridWidget::showMenu(const QPoint& globalPos)
{
    if (_editor)
        commitEditing();
    showTableGridMenu(*this, *_host, globalPos);
}

} // namespace zn
