#pragma once
#include "core/editor/table/table_formula_evaluator.h"
#include "core/editor/table/table_formula_input.h"
#include "widgets/rich_doc_editor/table/table_cell_images.h"
#include "widgets/rich_doc_editor/table/table_grid_geometry.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QPlainTextEdit;
class QScrollBar;
class QTimer;

namespace zn {

class KXTableNode;
class TableEditHost;
class TableFillHandle;
class TableFunctionList;

// The view of one table block: a grid with column letters above and row numbers on the
// left, painted with QPainter; only the rows and columns in the exposed area are drawn, so
// a table of thousands of rows costs what its visible part costs. Wider tables scroll
// sideways inside the block.
//
// A click picks a cell, a drag or Shift picks a range, a header picks a whole row or
// column; arrows, Tab, Enter, F2 and typing move and edit; one inline editor edits a cell
// (Enter commits and moves down, Shift+Enter breaks the line, Tab moves right, Escape
// cancels). While a formula is typed, its references are tinted in the grid, a click on a
// cell after an operator inserts that cell's reference (a drag picks a range), and a list
// offers the functions whose names begin with the letters typed. A long press on a row
// or column header drags it to another place. Dragging a column's right edge in the header resizes it, a row's lower edge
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
        // Reads a cell picture's bytes by its resource id; none shows every picture as missing.
        TableCellImages::Resolve resolveImage;
        // Stores pasted picture bytes with the note; answers the new resource id.
        std::function<QCoro::Task<std::optional<QString>>(QByteArray bytes, QString name)> importImage;
        // Opens the formula editor over `parent`; `closed` gets the LaTeX, or none when dismissed.
        std::function<void(QWidget* parent, std::function<void(std::optional<QString> latex)> closed)> openFormulaDialog;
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
    // A picture on the clipboard goes into the active cell, unless the clipboard also holds
    // a block of cells as text. Answers whether a picture paste started.
    bool pasteImageToActiveCell();
    void clearSelection();
    void mergeSelection();
    void unmergeActive();
    void autoFitColumns();
    void setColumnWidth(int col, double width);

    // View-only formats, back to their defaults whenever the grid is made anew.
    enum class FrameAlign { left, center, right };
    enum class WidthMode { fitWindow, fitContent };
    bool zebraStripes() const { return _zebraStripes; }
    void toggleZebraStripes();
    FrameAlign frameAlign() const { return _frameAlign; }
    void setFrameAlign(FrameAlign align);
    WidthMode widthMode() const { return _widthMode; }
    void resetTableWidth();
    // Measures every row and stores the heights.
    void autoFitRows();
    // Where the row headers begin: the frame's lead inside the block.
    int frameLeft() const { return _frameLead; }
    int columnsLeft() const { return _frameLead + kRowHeaderWidth; }

    // Moves a row or column to another index as one undo step; the active cell follows it.
    void moveRowTo(int from, int to);
    void moveColumnTo(int from, int to);
    int draggingRow() const { return _draggingRow; }
    int draggingCol() const { return _draggingCol; }
    int rowDropTarget() const { return _rowDropTarget; }
    int colDropTarget() const { return _colDropTarget; }
    static constexpr int kHeaderLongPressMs = 500;

    // The references of the formula being typed, as tinted in the grid.
    const std::vector<TableFormulaReference>& formulaReferences() const { return _formulaRefs; }
    // The function list while it shows, else null.
    TableFunctionList* functionList() const;
    static constexpr int kFunctionListDelayMs = 80;

    // The fill handle of the cell being edited, else null; a second press within this
    // time fills down the column.
    QWidget* fillHandle() const;
    bool autoFillActive() const { return _fillStart.has_value(); }
    static constexpr int kFillDoublePressMs = 300;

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
    double fillWidthFor(int width) const;
    void updateFrameLead();
    // Header move drags.
    void startHeaderMove();
    void cancelHeaderMove();
    void paintHeaderMove(QPainter& p);
    // Formula input.
    void onEditorChanged();
    void updateFunctionList();
    void hideFunctionList();
    void insertFunction(const TableFunctionDef& def);
    bool handleFunctionListKey(QKeyEvent* key);
    bool startFormulaPick(int row, int col);
    void openFormulaDialogForCell();
    void updateFormulaPick(int row, int col);
    void setFormulaReferences(std::vector<TableFormulaReference> refs);
    QColor formulaTintAt(int row, int col) const;
    // Auto-fill.
    void placeFillHandle();
    void fillHandleDown();
    void fillHandleMove(QPoint globalPos);
    void fillHandleUp();
    void fillEntireColumn(int row, int col);
    bool inFillPreview(int row, int col) const;
    // Cell pictures; answers the part of `rect` left for the text.
    QRect paintCellImage(QPainter& p, const QString& resourceId, const QRect& rect, bool withText);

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
    enum class Drag { none, cells, columnWidth, rowHeight, moveRow, moveColumn, formulaRange } _drag = Drag::none;
    int _dragIndex = 0;
    double _dragStartPos = 0;
    double _dragStartSize = 0;
    std::vector<double> _widthOverrides;
    std::vector<double> _heightOverrides;
    bool _caretSuppressed = false;
    // A dialog opened from the cell editor shows: the editor keeps its edit meanwhile.
    bool _overlayOpen = false;

    bool _zebraStripes = true;
    FrameAlign _frameAlign = FrameAlign::left;
    WidthMode _widthMode = WidthMode::fitWindow;
    int _frameLead = 0;

    QTimer* _headerLongPress = nullptr;
    Hit _pressedHeader;
    QPoint _headerDragPos;
    int _draggingRow = -1;
    int _draggingCol = -1;
    int _rowDropTarget = -1;
    int _colDropTarget = -1;

    std::vector<TableFormulaReference> _formulaRefs;
    QTimer* _functionListTimer = nullptr;
    QPointer<TableFunctionList> _functionList;
    std::optional<std::pair<int, int>> _pickStart;
    int _pickInsertOffset = 0;

    std::unique_ptr<TableCellImages> _images;
    QPointer<TableFillHandle> _fillHandle;
    std::optional<std::pair<int, int>> _fillStart;
    std::pair<int, int> _fillEnd;
    QElapsedTimer _lastFillDown;
};

} // namespace zn
