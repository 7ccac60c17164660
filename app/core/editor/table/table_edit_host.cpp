#include "core/editor/table/table_edit_host.h"

#include "core/editor/editor.h"
#include "core/editor/kx_table_node.h"
#include "core/editor/table/table_requests.h"
#include "l10n/s.h"
#include "utils/log_categories.h"

namespace zn {

namespace {

// Why a request that changes nothing was refused, in the user's words.
QString tableRefusal(const KXTableNode* table, const EditRequest& request)
{
    if (!table)
        return S::tr(QStringLiteral("The table is no longer in this note."), QStringLiteral("表格已不在这篇笔记中。"));
    if (dynamic_cast<const KXRemoveTableRowRequest*>(&request))
        return S::tr(QStringLiteral("A table keeps at least one row."), QStringLiteral("表格至少要保留一行。"));
    if (dynamic_cast<const KXRemoveTableColumnRequest*>(&request))
        return S::tr(QStringLiteral("A table keeps at least one column."), QStringLiteral("表格至少要保留一列。"));
    if (dynamic_cast<const KXMergeTableCellsRequest*>(&request))
        return S::tr(QStringLiteral("Select two or more cells to merge."), QStringLiteral("请选择两个或更多单元格再合并。"));
    if (dynamic_cast<const KXUnmergeTableCellsRequest*>(&request))
        return S::tr(QStringLiteral("This cell is not merged."), QStringLiteral("此单元格没有合并。"));
    if (const auto* move = dynamic_cast<const KXTableMoveRequest*>(&request);
        move && tableMoveCrossesMerge(*table, move->fromIndex, move->toIndex,
                                      dynamic_cast<const KXMoveTableRowRequest*>(&request) != nullptr))
        return S::tr(QStringLiteral("Merged cells are in the way. Unmerge them to move this row or column."),
                     QStringLiteral("有合并的单元格挡住了。请先取消合并再移动此行或此列。"));
    if (dynamic_cast<const KXSortTableByColumnRequest*>(&request))
        return S::tr(QStringLiteral("Sorting needs at least two rows below the header."),
                     QStringLiteral("排序需要表头下至少有两行。"));
    return S::tr(QStringLiteral("The table could not be changed."), QStringLiteral("无法修改表格。"));
}

} // namespace

TableEditHost::TableEditHost(Editor& editor, Callbacks callbacks) : _editor(editor), _callbacks(std::move(callbacks)) {}

std::shared_ptr<const KXTableNode> TableEditHost::table(const QString& nodeId) const
{
    return _editor.document().nodeAs<KXTableNode>(nodeId);
}

bool TableEditHost::run(const QString& nodeId, const std::shared_ptr<const EditRequest>& request, const QString& reason)
{
    const auto before = table(nodeId);
    if (!before || !applyTableRequest(*before, *request)) {
        qCInfo(lcEditor) << "[Table] edit refused:" << reason;
        notify(tableRefusal(before.get(), *request));
        return false;
    }
    if (_callbacks.recordSnapshot)
        _callbacks.recordSnapshot(reason);
    if (!_editor.execute(request) || table(nodeId) == before) {
        qCWarning(lcEditor) << "[Table] edit failed:" << reason;
        notify(tableRefusal(table(nodeId).get(), *request));
        return false;
    }
    if (_callbacks.afterMutation)
        _callbacks.afterMutation(reason);
    return true;
}

bool TableEditHost::insertRow(const QString& id, int index)
{
    return run(id, std::make_shared<KXInsertTableRowRequest>(id, index), QStringLiteral("tableRow+"));
}

bool TableEditHost::removeRow(const QString& id, int index)
{
    return run(id, std::make_shared<KXRemoveTableRowRequest>(id, index), QStringLiteral("tableRow-"));
}

bool TableEditHost::insertColumn(const QString& id, int index)
{
    return run(id, std::make_shared<KXInsertTableColumnRequest>(id, index), QStringLiteral("tableCol+"));
}

bool TableEditHost::removeColumn(const QString& id, int index)
{
    return run(id, std::make_shared<KXRemoveTableColumnRequest>(id, index), QStringLiteral("tableCol-"));
}

bool TableEditHost::moveRow(const QString& id, int from, int to)
{
    if (from == to)
        return false;
    return run(id, std::make_shared<KXMoveTableRowRequest>(id, from, to), QStringLiteral("tableRowMove"));
}

bool TableEditHost::moveColumn(const QString& id, int from, int to)
{
    if (from == to)
        return false;
    return run(id, std::make_shared<KXMoveTableColumnRequest>(id, from, to), QStringLiteral("tableColMove"));
}

bool TableEditHost::mergeCells(const QString& id, int startRow, int startCol, int endRow, int endCol)
{
    return run(id, std::make_shared<KXMergeTableCellsRequest>(id, startRow, startCol, endRow, endCol),
               QStringLiteral("tableMerge"));
}

bool TableEditHost::unmergeCells(const QString& id, int row, int col)
{
    return run(id, std::make_shared<KXUnmergeTableCellsRequest>(id, row, col), QStringLiteral("tableUnmerge"));
}

bool TableEditHost::sortByColumn(const QString& id, int col, bool ascending)
{
    return run(id, std::make_shared<KXSortTableByColumnRequest>(id, col, ascending, true), QStringLiteral("tableSort"));
}

bool TableEditHost::updateCellText(const QString& id, int row, int col, const QString& text)
{
    return run(id, std::make_shared<KXUpdateTableCellTextRequest>(id, row, col, text), QStringLiteral("tableCell"));
}

bool TableEditHost::updateCellImage(const QString& id, int row, int col, std::optional<QString> resourceId)
{
    return run(id, std::make_shared<KXUpdateTableCellImageRequest>(id, row, col, std::move(resourceId)),
               QStringLiteral("tableCellImage"));
}

bool TableEditHost::updateCells(const QString& id, const CellBatch& batch, const QString& reason)
{
    const auto before = table(id);
    if (!before) {
        notify(tableRefusal(nullptr, KXUpdateTableCellTextRequest(id, 0, 0, {})));
        return false;
    }
    const int rows = before->rowCount() + std::max(0, batch.appendRows);
    const int cols = before->colCount() + std::max(0, batch.appendColumns);
    std::vector<EditRequestPtr> requests;
    for (int i = 0; i < batch.appendRows; ++i)
        requests.push_back(std::make_shared<KXInsertTableRowRequest>(id, before->rowCount() + i));
    for (int i = 0; i < batch.appendColumns; ++i)
        requests.push_back(std::make_shared<KXInsertTableColumnRequest>(id, before->colCount() + i));
    const auto inside = [rows, cols](int r, int c) { return r >= 0 && r < rows && c >= 0 && c < cols; };
    for (const auto& [row, col, text] : batch.cells)
        if (inside(row, col) && !(row < before->rowCount() && col < before->colCount() &&
                                  before->cellAt(row, col).toPlainText() == text && before->cellAt(row, col).spans().isEmpty()))
            requests.push_back(std::make_shared<KXUpdateTableCellTextRequest>(id, row, col, text));
    for (const auto& [row, col, image] : batch.images)
        if (inside(row, col))
            requests.push_back(std::make_shared<KXUpdateTableCellImageRequest>(id, row, col, image));
    if (requests.empty())
        return false;
    if (_callbacks.recordSnapshot)
        _callbacks.recordSnapshot(reason);
    if (!_editor.execute(requests)) {
        qCWarning(lcEditor) << "[Table] cell update failed:" << reason;
        notify(tableRefusal(table(id).get(), *requests.front()));
        return false;
    }
    if (_callbacks.afterMutation)
        _callbacks.afterMutation(reason);
    return true;
}

bool TableEditHost::updateMetadata(const QString& id, const QString& key, const QVariant& value)
{
    const bool applied = run(id, std::make_shared<KXUpdateTableMetadataRequest>(id, key, value), QStringLiteral("tableMeta"));
    if (applied)
        markDocumentDirty();
    return applied;
}

void TableEditHost::markDocumentDirty()
{
    if (_callbacks.markDocumentDirty)
        _callbacks.markDocumentDirty();
}

void TableEditHost::placeCaretAfterTable(const QString& nodeId)
{
    if (_callbacks.placeCaretAfterTable)
        _callbacks.placeCaretAfterTable(nodeId);
}

void TableEditHost::suspendEditorImeForOverlay()
{
    ++_imeSuspensions;
    if (_callbacks.suspendEditorIme)
        _callbacks.suspendEditorIme();
}

void TableEditHost::resumeEditorImeAfterOverlay()
{
    // A resume without a suspension does nothing.
    if (_imeSuspensions == 0)
        return;
    if (--_imeSuspensions == 0 && _callbacks.resumeEditorIme)
        _callbacks.resumeEditorIme();
}

void TableEditHost::requestEditorUndo()
{
    if (_callbacks.undo)
        _callbacks.undo();
}

void TableEditHost::requestEditorRedo()
{
    if (_callbacks.redo)
        _callbacks.redo();
}

std::optional<QString> TableEditHost::paperColorHex() const
{
    return _callbacks.paperColorHex ? _callbacks.paperColorHex() : std::nullopt;
}

void TableEditHost::notify(const QString& message)
{
    if (_callbacks.notify)
        _callbacks.notify(message);
}

void TableEditHost::forgetActiveCellOf(const QString& nodeId)
{
    if (_active && _active->nodeId == nodeId)
        _active.reset();
}

} // namespace zn
