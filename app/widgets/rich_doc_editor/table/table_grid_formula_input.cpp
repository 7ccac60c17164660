// Typing formulas in a cell: tinted references, references picked with the pointer and
// the list of functions offered while a name is typed.
#include "core/editor/kx_table_node.h"
#include "widgets/rich_doc_editor/table/table_function_list.h"
#include "widgets/rich_doc_editor/table/table_grid_widget.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTimer>

#include <algorithm>
#include <array>

namespace zn {

namespace {

constexpr std::array<QRgb, 6> kFormulaRefColors = {0xFF4285F4, 0xFFEA4335, 0xFF34A853, 0xFFFBBC04, 0xFF9C27B0, 0xFFFF6D00};

int formulaEditorCaret(const QPlainTextEdit& editor)
{
    return editor.textCursor().anchor();
}

} // namespace

TableFunctionList* TableGridWidget::functionList() const
{
    return _functionList && _functionList->isVisible() ? _functionList.data() : nullptr;
}

void TableGridWidget::setFormulaReferences(std::vector<TableFormulaReference> refs)
{
    if (refs == _formulaRefs)
        return;
    _formulaRefs = std::move(refs);
    update();
}

QColor TableGridWidget::formulaTintAt(int row, int col) const
{
    for (const auto& ref : _formulaRefs)
        for (const auto& cell : ref.cells)
            if (cell.first == row && cell.second == col) {
                QColor c = QColor::fromRgba(kFormulaRefColors[size_t(ref.colorIndex) % kFormulaRefColors.size()]);
                c.setAlphaF(0.2F);
                return c;
            }
    return {};
}

void TableGridWidget::onEditorChanged()
{
    if (!_editor)
        return;
    const QString text = _editor->toPlainText();
    if (text.startsWith(u'=')) {
        setFormulaReferences(parseTableFormulaReferences(text, _node->rowCount(), _node->colCount()));
        _functionListTimer->start();
        return;
    }
    _functionListTimer->stop();
    hideFunctionList();
    setFormulaReferences({});
}

void TableGridWidget::updateFunctionList()
{
    if (!_editor || !isVisible())
        return;
    auto entries = tableFunctionsMatching(_editor->toPlainText(), formulaEditorCaret(*_editor));
    if (entries.empty()) {
        hideFunctionList();
        return;
    }
    if (!_functionList) {
        TableFunctionList::Look look{_look.ink, _look.paper, palette().color(QPalette::Highlight)};
        QPointer<TableGridWidget> self(this);
        _functionList = new TableFunctionList(
            look,
            [self](const TableFunctionDef& def) {
                if (self)
                    self->insertFunction(def);
            },
            window());
    }
    _functionList->setEntries(std::move(entries));
    // Under the editor, in the window's coordinates.
    // Under the editor, in the window's coordinates, kept inside the window.
    QPoint below = _editor->mapTo(window(), QPoint(0, _editor->height() + 2));
    below.setX(std::clamp(below.x(), 0, std::max(0, window()->width() - _functionList->width() - 4)));
    _functionList->move(below);
    _functionList->show();
    _functionList->raise();
}

void TableGridWidget::hideFunctionList()
{
    _functionListTimer->stop();
    if (_functionList)
        _functionList->hide();
}

void TableGridWidget::insertFunction(const TableFunctionDef& def)
{
    if (!_editor)
        return;
    const auto result = tableInsertFunction(_editor->toPlainText(), formulaEditorCaret(*_editor), def);
    hideFunctionList();
    _editor->setPlainText(result.text);
    QTextCursor cursor = _editor->textCursor();
    cursor.setPosition(std::clamp(result.caret, 0, int(result.text.size())));
    _editor->setTextCursor(cursor);
    _editor->setFocus(Qt::OtherFocusReason);
}

bool TableGridWidget::handleFunctionListKey(QKeyEvent* key)
{
    TableFunctionList* list = functionList();
    if (!list)
        return false;
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (list->entries().size() < 2)
            return false;
        list->moveSelection(key->key() == Qt::Key_Up ? -1 : 1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (const TableFunctionDef* def = list->selected())
            insertFunction(*def);
        return true;
    case Qt::Key_Enter:
        return true; // the keypad's Enter neither picks nor commits while the list shows
    case Qt::Key_Escape:
        hideFunctionList();
        return true;
    default:
        return false;
    }
}

bool TableGridWidget::startFormulaPick(int row, int col)
{
    if (!_editor || (row == _editRow && col == _editCol))
        return false;
    const QString text = _editor->toPlainText();
    const int caret = formulaEditorCaret(*_editor);
    if (!tableShouldInsertCellRef(text, caret))
        return false;
    _pickStart = std::make_pair(row, col);
    _pickInsertOffset = caret;
    QTextCursor cursor = _editor->textCursor();
    cursor.setPosition(caret);
    cursor.insertText(TableFormulaEvaluator::columnLabel(col) + QString::number(row + 1));
    _editor->setTextCursor(cursor);
    _editor->setFocus(Qt::MouseFocusReason);
    _drag = Drag::formulaRange;
    return true;
}

void TableGridWidget::openFormulaDialogForCell()
{
    if (!_editor || !_look.openFormulaDialog || _overlayOpen)
        return;
    _overlayOpen = true;
    QPointer<TableGridWidget> self(this);
    _look.openFormulaDialog(this, [self](std::optional<QString> latex) {
        if (!self)
            return;
        self->_overlayOpen = false;
        if (!self->_editor)
            return;
        if (latex && !latex->isEmpty())
            self->_editor->textCursor().insertText(u'$' + *latex + u'$');
        self->_editor->setFocus(Qt::OtherFocusReason);
    });
}

void TableGridWidget::updateFormulaPick(int row, int col)
{
    if (!_editor || !_pickStart)
        return;
    const auto [startRow, startCol] = *_pickStart;
    QString ref = TableFormulaEvaluator::columnLabel(startCol) + QString::number(startRow + 1);
    if (row != startRow || col != startCol)
        ref += u':' + TableFormulaEvaluator::columnLabel(col) + QString::number(row + 1);
    const QString text = _editor->toPlainText();
    const int from = std::min<int>(_pickInsertOffset, int(text.size()));
    const int caret = std::clamp(_editor->textCursor().position(), from, int(text.size()));
    QTextCursor cursor = _editor->textCursor();
    cursor.setPosition(from);
    cursor.setPosition(caret, QTextCursor::KeepAnchor);
    cursor.insertText(ref);
    _editor->setTextCursor(cursor);
}

} // namespace zn
