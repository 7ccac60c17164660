#pragma once
#include "core/editor/table/table_formula_evaluator.h"
#include "widgets/rich_doc_editor/table/table_grid_geometry.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QPlainTextEdit;
class QScrollBar;

namespace zn {

class KXTableNode;
class TableEditHost;

// The view of one table block: a grid with column letters above and row numbers on the
// left, painted with QPainter; only the rows and columns in the exposed area are drawn, so
// a table of thousands of rows costs what its visible part costs. Wider tables scroll
// sideways inside the block.
//
// A click picks a cell, a drag or Shift picks a range, a header picks a whole row or
// column; arrows, Tab, Enter, F2 and typing move and edit; one inline editor edits a cell
// (Enter commits and moves down, Shift+Enter breaks the line, Tab moves right, Escape
// cancels). Dragging a column's right edge in the header resizes it, a row's lower edge
// in the row numbers resizes the row; a double click there fits the column to its text.
// The context menu inserts, removes, merges, sorts, aligns, colours and copies. Every
// change goes through the host as one undo step.
//
// The host must outlive the widget. UI thread only.
class TableGridWidget : public QWidget {
public:
    static constexpr int kRowHeaderWidth = 44;
    static constexpr int kColumnHeaderHeight = 26;

    struct Look {
        QColor ink = Qt::black;
        QColor paper = Qt::white;
        QFont font;
    };

    TableGridWidget(std::shared_ptr<TableEditHost> host, std::shared_ptr<const KXTableNode> node, Look look,
                    std::function<void(bool)> suppressEditorCaret, QWidget* parent = nullptr);
    ~TableGridWidget() override;

    // The editor replaced the node (an edit, undo): redraw from it, keeping the selection.
    void setNode(std::shared_ptr<const KXTableNode> node);
    const std::shared_ptr<const KXTableNode>& node() const { return _node; }
    TableEditHost& host() const { return *_host; }

    int activeRow() const { return _activeRow; }
    int activeCol() const { return _activeCol; }
    // top, left, bottom, right of the selected rectangle.
    std::array<int, 4> selectionBounds() const;
    void setActiveCell(int row, int col, bool extend = false);
    // The inline editor while a cell is being edited, else null.
    QPlainTextEdit* cellEditor() const;
    void startEditing(const QString& initialText = {}, bool replace = false);
    bool commitEditing();
    void cancelEditing();
    // What a cell shows: a formula's result or the cell's text.
    QString shownText(int row, int col);
    // The rectangle of a cell in widget coordinates (a merged region's whole rectangle).
    QRect cellRect(int row, int col) const;
    int horizontalOffset() const;
    const TableGridGeometry& gridGeometry() const { return _geometry; }

    // Menu actions, also reached by keys.
    void copySelection();
    void cutSelection();
    void pasteClipboard();
    void clearSelection();
    void mergeSelection();
    void unmergeActive();
    void autoFitColumns();
    void setColumnWidth(int col, double width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    struct Hit {
        enum Kind { none, cell, columnHeader, rowHeader, corner, columnEdge, rowEdge } kind = none;
        int row = 0;
        int col = 0;
    };
    Hit hitAt(QPoint pos) const;
    void rebuildGeometry();
    void updateScrollBar();
    void ensureVisible(int row, int col);
    void moveActive(int dRow, int dCol, bool extend);
    void paintCell(QPainter& p, int row, int col, const QRect& rect);
    void paintHeaders(QPainter& p, const QRect& exposed, int firstRow, int lastRow, int firstCol, int lastCol);
    void showMenu(const QPoint& globalPos);
    void placeEditor();
    void setCaretSuppressed(bool on);
    TableFormulaEvaluator::Sheet& sheet();
    QColor inkAt(double opacity) const;
    std::optional<std::array<int, 4>> regionAt(int row, int col) const;

    std::shared_ptr<TableEditHost> _host;
    std::shared_ptr<const KXTableNode> _node;
    Look _look;
    std::function<void(bool)> _suppressCaret;
    TableGridGeometry _geometry;
    std::vector<std::array<int, 4>> _regions; // top, left, bottom, right
    std::unique_ptr<TableFormulaEvaluator::Sheet> _sheet;
    QScrollBar* _hbar = nullptr;
    QPointer<QPlainTextEdit> _editor;
    int _editRow = -1;
    int _editCol = -1;
    int _activeRow = 0;
    int _activeCol = 0;
    std::optional<int> _anchorRow;
    std::optional<int> _anchorCol;
    enum class Drag { none, cells, columnWidth, rowHeight } _drag = Drag::none;
    int _dragIndex = 0;
    double _dragStartPos = 0;
    double _dragStartSize = 0;
    std::vector<double> _widthOverrides;
    std::vector<double> _heightOverrides;
    bool _caretSuppressed = false;
};

} // namespace zn
