#pragma once
#include "core/editor/editor.h"

#include <QVariant>

#include <optional>

namespace zn {

// The edit requests of a table block. Every one names the table node; its command
// replaces that node by a new node with the same id, or does nothing when the node is
// missing, is no table, or the request does not apply (indices out of range, the last row
// or column, a merge of one cell...). Callers that must tell the user about a refusal
// compare the node before and after (see TableEditHost).
struct KXUpdateTableCellTextRequest : EditRequest {
    KXUpdateTableCellTextRequest(QString nodeId, int row, int col, QString text)
        : nodeId(std::move(nodeId)), row(row), col(col), text(std::move(text)) {}
    QString nodeId;
    int row;
    int col;
    QString text;
};

struct KXUpdateTableCellImageRequest : EditRequest {
    KXUpdateTableCellImageRequest(QString nodeId, int row, int col, std::optional<QString> resourceId)
        : nodeId(std::move(nodeId)), row(row), col(col), resourceId(std::move(resourceId)) {}
    QString nodeId;
    int row;
    int col;
    std::optional<QString> resourceId; // none removes the image
};

// Insert and remove a row or column; `index` is clamped into the table.
struct KXTableLineRequest : EditRequest {
    KXTableLineRequest(QString nodeId, int index) : nodeId(std::move(nodeId)), index(index) {}
    QString nodeId;
    int index;
};
struct KXInsertTableRowRequest : KXTableLineRequest {
    using KXTableLineRequest::KXTableLineRequest;
};
struct KXRemoveTableRowRequest : KXTableLineRequest {
    using KXTableLineRequest::KXTableLineRequest;
};
struct KXInsertTableColumnRequest : KXTableLineRequest {
    using KXTableLineRequest::KXTableLineRequest;
};
struct KXRemoveTableColumnRequest : KXTableLineRequest {
    using KXTableLineRequest::KXTableLineRequest;
};

struct KXTableMoveRequest : EditRequest {
    KXTableMoveRequest(QString nodeId, int fromIndex, int toIndex)
        : nodeId(std::move(nodeId)), fromIndex(fromIndex), toIndex(toIndex) {}
    QString nodeId;
    int fromIndex;
    int toIndex;
};
struct KXMoveTableRowRequest : KXTableMoveRequest {
    using KXTableMoveRequest::KXTableMoveRequest;
};
struct KXMoveTableColumnRequest : KXTableMoveRequest {
    using KXTableMoveRequest::KXTableMoveRequest;
};

// Two opposite corners, in any order.
struct KXMergeTableCellsRequest : EditRequest {
    KXMergeTableCellsRequest(QString nodeId, int startRow, int startCol, int endRow, int endCol)
        : nodeId(std::move(nodeId)), startRow(startRow), startCol(startCol), endRow(endRow), endCol(endCol) {}
    QString nodeId;
    int startRow;
    int startCol;
    int endRow;
    int endCol;
};

struct KXUnmergeTableCellsRequest : EditRequest {
    KXUnmergeTableCellsRequest(QString nodeId, int row, int col) : nodeId(std::move(nodeId)), row(row), col(col) {}
    QString nodeId;
    int row;
    int col;
};

struct KXSortTableByColumnRequest : EditRequest {
    KXSortTableByColumnRequest(QString nodeId, int col, bool ascending, bool hasHeaderRow = true)
        : nodeId(std::move(nodeId)), col(col), ascending(ascending), hasHeaderRow(hasHeaderRow) {}
    QString nodeId;
    int col;
    bool ascending;
    bool hasHeaderRow;
};

// Sets one metadata key; an invalid value keeps the key with no value.
struct KXUpdateTableMetadataRequest : EditRequest {
    KXUpdateTableMetadataRequest(QString nodeId, QString key, QVariant value)
        : nodeId(std::move(nodeId)), key(std::move(key)), value(std::move(value)) {}
    QString nodeId;
    QString key;
    QVariant value;
};

class KXTableNode;

// Whether moving row (or column) `from` to `to` would shift a merged region's cells: the
// regions are stored by index, so such a move is refused instead of tearing them apart.
bool tableMoveCrossesMerge(const KXTableNode& table, int from, int to, bool rows);

// A request of the table to its command; null for any other request.
std::unique_ptr<EditCommand> kxTableRequestHandler(const EditRequest& request);
// The node a table request makes of `table` (whatever id the request names), or null when
// the request does not apply to it or is no table request.
std::shared_ptr<KXTableNode> applyTableRequest(const KXTableNode& table, const EditRequest& request);

} // namespace zn
