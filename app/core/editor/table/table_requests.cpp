#include "core/editor/table/table_requests.h"

#include "core/editor/codec/json_variant.h"
#include "core/editor/kx_table_node.h"
#include "core/editor/table/table_metadata.h"
#include "core/editor/table/table_number_text.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>

namespace zn {

namespace {

using TableChange = std::function<std::shared_ptr<KXTableNode>(const KXTableNode&)>;

// One command for every table request: finds the node, lets the change build its
// successor (null: the request does not apply) and puts that in the old node's place.
class TableEditCommand : public EditCommand {
public:
    TableEditCommand(QString nodeId, TableChange change) : _nodeId(std::move(nodeId)), _change(std::move(change)) {}
    void execute(EditContext& context, CommandExecutor&) override
    {
        const int index = context.document.indexOf(_nodeId);
        if (index < 0)
            return;
        const auto table = std::dynamic_pointer_cast<const KXTableNode>(context.document.nodeAt(index));
        if (!table)
            return;
        if (auto next = _change(*table))
            context.document.replaceNode(_nodeId, next);
    }

private:
    QString _nodeId;
    TableChange _change;
};

template <typename T>
void moveEntry(std::vector<T>& list, int from, int to)
{
    T item = std::move(list[size_t(from)]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, std::move(item));
}

void moveListEntry(QVariantList& list, int from, int to)
{
    const QVariant item = list.takeAt(from);
    list.insert(to, item);
}

std::shared_ptr<KXTableNode> updateCellText(const KXTableNode& t, int row, int col, const QString& text)
{
    if (row < 0 || row >= t.rowCount() || col < 0 || col >= t.colCount())
        return nullptr;
    auto cells = t.cells();
    cells[size_t(row)][size_t(col)] = AttributedText(text);
    return t.copyWith(std::move(cells));
}

std::shared_ptr<KXTableNode> updateCellImage(const KXTableNode& t, int row, int col, const std::optional<QString>& id)
{
    if (row < 0 || row >= t.rowCount() || col < 0 || col >= t.colCount())
        return nullptr;
    auto images = t.cellImages();
    images[size_t(row)][size_t(col)] = id;
    return t.copyWith(std::nullopt, std::move(images));
}

std::shared_ptr<KXTableNode> insertRow(const KXTableNode& t, int index)
{
    const int at = std::clamp(index, 0, t.rowCount());
    auto cells = t.cells();
    auto images = t.cellImages();
    cells.insert(cells.begin() + at, std::vector<AttributedText>(size_t(t.colCount())));
    images.insert(images.begin() + at, std::vector<std::optional<QString>>(size_t(t.colCount())));
    return t.copyWith(std::move(cells), std::move(images));
}

std::shared_ptr<KXTableNode> removeRow(const KXTableNode& t, int index)
{
    if (t.rowCount() < 2)
        return nullptr;
    const int at = std::clamp(index, 0, t.rowCount() - 1);
    auto cells = t.cells();
    auto images = t.cellImages();
    cells.erase(cells.begin() + at);
    images.erase(images.begin() + at);
    return t.copyWith(std::move(cells), std::move(images));
}

std::shared_ptr<KXTableNode> insertColumn(const KXTableNode& t, int index)
{
    const int at = std::clamp(index, 0, t.colCount());
    auto cells = t.cells();
    auto images = t.cellImages();
    for (auto& row : cells)
        row.insert(row.begin() + at, AttributedText());
    for (auto& row : images)
        row.insert(row.begin() + at, std::nullopt);
    return t.copyWith(std::move(cells), std::move(images));
}

std::shared_ptr<KXTableNode> removeColumn(const KXTableNode& t, int index)
{
    if (t.colCount() < 2)
        return nullptr;
    const int at = std::clamp(index, 0, t.colCount() - 1);
    auto cells = t.cells();
    auto images = t.cellImages();
    for (auto& row : cells)
        row.erase(row.begin() + at);
    for (auto& row : images)
        row.erase(row.begin() + at);
    return t.copyWith(std::move(cells), std::move(images));
}

std::shared_ptr<KXTableNode> moveRow(const KXTableNode& t, int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= t.rowCount() || to >= t.rowCount())
        return nullptr;
    if (tableMoveCrossesMerge(t, from, to, true))
        return nullptr;
    auto cells = t.cells();
    auto images = t.cellImages();
    moveEntry(cells, from, to);
    moveEntry(images, from, to);
    return t.copyWith(std::move(cells), std::move(images));
}

std::shared_ptr<KXTableNode> moveColumn(const KXTableNode& t, int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= t.colCount() || to >= t.colCount())
        return nullptr;
    if (tableMoveCrossesMerge(t, from, to, false))
        return nullptr;
    auto cells = t.cells();
    auto images = t.cellImages();
    for (auto& row : cells)
        moveEntry(row, from, to);
    for (auto& row : images)
        moveEntry(row, from, to);
    NodeMetadata metadata = t.metadata();
    const QVariant aligns = metadata.value(table_keys::columnAligns);
    if (aligns.typeId() == QMetaType::QVariantList) {
        QVariantList list = aligns.toList();
        if (from < list.size() && to < list.size()) {
            moveListEntry(list, from, to);
            metadata.set(table_keys::columnAligns, list);
        }
    } else if (const auto obj = variantJsonObject(aligns); obj && !obj->empty()) {
        // The older map form, keyed by the column index as text.
        OrderedJson moved = OrderedJson::object();
        for (auto it = obj->begin(); it != obj->end(); ++it) {
            bool ok = false;
            const int c = QString::fromStdString(it.key()).toInt(&ok);
            if (!ok)
                continue;
            int key = c;
            if (c == from)
                key = to;
            else if (from < c && c <= to)
                key = c - 1;
            else if (to <= c && c < from)
                key = c + 1;
            moved[std::to_string(key)] = it.value();
        }
        metadata.set(table_keys::columnAligns, QVariant::fromValue(OrderedJsonObject(std::move(moved))));
    }
    const QVariant widths = metadata.value(table_keys::columnWidths);
    if (widths.typeId() == QMetaType::QVariantList) {
        QVariantList list = widths.toList();
        if (!list.isEmpty() && from < list.size() && to < list.size()) {
            moveListEntry(list, from, to);
            metadata.set(table_keys::columnWidths, list);
        }
    }
    return t.copyWith(std::move(cells), std::move(images), std::move(metadata));
}

QString textWithoutObjects(const AttributedText& text)
{
    QString plain = text.toPlainText();
    plain.remove(QChar(0xFFFC));
    return plain;
}

std::shared_ptr<KXTableNode> mergeCells(const KXTableNode& t, int sr, int sc, int er, int ec)
{
    const int lastRow = t.rowCount() - 1;
    const int lastCol = t.colCount() - 1;
    sr = std::clamp(sr, 0, lastRow);
    er = std::clamp(er, 0, lastRow);
    sc = std::clamp(sc, 0, lastCol);
    ec = std::clamp(ec, 0, lastCol);
    if (sr == er && sc == ec)
        return nullptr;
    const TableRegion region{std::min(sr, er), std::min(sc, ec), std::max(sr, er), std::max(sc, ec)};
    auto cells = t.cells();
    auto images = t.cellImages();
    QString joined;
    for (int r = region.top; r <= region.bottom; ++r) {
        for (int c = region.left; c <= region.right; ++c) {
            const QString text = textWithoutObjects(cells[size_t(r)][size_t(c)]).trimmed();
            if (!text.isEmpty())
                joined += (joined.isEmpty() ? QString() : QStringLiteral("\n")) + text;
            images[size_t(r)][size_t(c)] = std::nullopt;
            if (r != region.top || c != region.left)
                cells[size_t(r)][size_t(c)] = AttributedText();
        }
    }
    cells[size_t(region.top)][size_t(region.left)] = AttributedText(joined);
    std::vector<TableRegion> regions;
    for (const auto& r : tableMergedRegions(t.metadata()))
        if (!r.overlaps(region))
            regions.push_back(r);
    regions.push_back(region);
    NodeMetadata metadata = t.metadata();
    metadata.set(table_keys::mergedCells, tableMergedRegionsValue(regions));
    return t.copyWith(std::move(cells), std::move(images), std::move(metadata));
}

std::shared_ptr<KXTableNode> unmergeCells(const KXTableNode& t, int row, int col)
{
    const auto regions = tableMergedRegions(t.metadata());
    std::vector<TableRegion> kept;
    for (const auto& r : regions)
        if (!r.contains(row, col))
            kept.push_back(r);
    if (kept.size() == regions.size())
        return nullptr;
    NodeMetadata metadata = t.metadata();
    metadata.set(table_keys::mergedCells, tableMergedRegionsValue(kept));
    return t.copyWith(std::nullopt, std::nullopt, std::move(metadata));
}

const QRegularExpression& sortNumberPattern()
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
    return re;
}

std::shared_ptr<KXTableNode> sortByColumn(const KXTableNode& t, int col, bool ascending)
{
    if (col < 0 || col >= t.colCount() || t.rowCount() < 3)
        return nullptr;
    struct Key {
        QString text;
        std::optional<double> number;
    };
    std::vector<Key> keys;
    for (int r = 0; r < t.rowCount(); ++r) {
        Key k{t.cellAt(r, col).toPlainText().toLower(), std::nullopt};
        if (sortNumberPattern().match(k.text).hasMatch())
            k.number = table_numbers::parseNumber(k.text);
        keys.push_back(std::move(k));
    }
    std::vector<int> order;
    for (int r = 1; r < t.rowCount(); ++r)
        order.push_back(r);
    // Numbers compare as numbers only against numbers; a stable sort keeps equal keys in place.
    std::stable_sort(order.begin(), order.end(), [&keys, ascending](int a, int b) {
        const Key& x = keys[size_t(ascending ? a : b)];
        const Key& y = keys[size_t(ascending ? b : a)];
        if (x.number && y.number)
            return *x.number < *y.number;
        return x.text < y.text;
    });
    const auto& oldCells = t.cells();
    const auto& oldImages = t.cellImages();
    KXTableNode::Grid cells{oldCells.front()};
    KXTableNode::ImageGrid images{oldImages.front()};
    for (int r : order) {
        cells.push_back(oldCells[size_t(r)]);
        images.push_back(oldImages[size_t(r)]);
    }
    return t.copyWith(std::move(cells), std::move(images));
}

std::shared_ptr<KXTableNode> updateMetadata(const KXTableNode& t, const QString& key, const QVariant& value)
{
    NodeMetadata metadata = t.metadata();
    metadata.set(key, value);
    return t.copyWith(std::nullopt, std::nullopt, std::move(metadata));
}

} // namespace

namespace {

std::optional<std::pair<QString, TableChange>> tableChangeFor(const EditRequest& request)
{
    const auto make = [](const QString& id, TableChange change) {
        return std::make_optional(std::make_pair(id, std::move(change)));
    };
    if (const auto* r = dynamic_cast<const KXUpdateTableCellTextRequest*>(&request))
        return make(r->nodeId, [row = r->row, col = r->col, text = r->text](const KXTableNode& t) {
            return updateCellText(t, row, col, text);
        });
    if (const auto* r = dynamic_cast<const KXUpdateTableCellImageRequest*>(&request))
        return make(r->nodeId, [row = r->row, col = r->col, id = r->resourceId](const KXTableNode& t) {
            return updateCellImage(t, row, col, id);
        });
    if (const auto* r = dynamic_cast<const KXInsertTableRowRequest*>(&request))
        return make(r->nodeId, [i = r->index](const KXTableNode& t) { return insertRow(t, i); });
    if (const auto* r = dynamic_cast<const KXRemoveTableRowRequest*>(&request))
        return make(r->nodeId, [i = r->index](const KXTableNode& t) { return removeRow(t, i); });
    if (const auto* r = dynamic_cast<const KXInsertTableColumnRequest*>(&request))
        return make(r->nodeId, [i = r->index](const KXTableNode& t) { return insertColumn(t, i); });
    if (const auto* r = dynamic_cast<const KXRemoveTableColumnRequest*>(&request))
        return make(r->nodeId, [i = r->index](const KXTableNode& t) { return removeColumn(t, i); });
    if (const auto* r = dynamic_cast<const KXMoveTableRowRequest*>(&request))
        return make(r->nodeId, [f = r->fromIndex, to = r->toIndex](const KXTableNode& t) { return moveRow(t, f, to); });
    if (const auto* r = dynamic_cast<const KXMoveTableColumnRequest*>(&request))
        return make(r->nodeId, [f = r->fromIndex, to = r->toIndex](const KXTableNode& t) { return moveColumn(t, f, to); });
    if (const auto* r = dynamic_cast<const KXMergeTableCellsRequest*>(&request))
        return make(r->nodeId, [q = *r](const KXTableNode& t) {
            return mergeCells(t, q.startRow, q.startCol, q.endRow, q.endCol);
        });
    if (const auto* r = dynamic_cast<const KXUnmergeTableCellsRequest*>(&request))
        return make(r->nodeId, [row = r->row, col = r->col](const KXTableNode& t) { return unmergeCells(t, row, col); });
    if (const auto* r = dynamic_cast<const KXSortTableByColumnRequest*>(&request))
        return make(r->nodeId, [col = r->col, asc = r->ascending](const KXTableNode& t) { return sortByColumn(t, col, asc); });
    if (const auto* r = dynamic_cast<const KXUpdateTableMetadataRequest*>(&request))
        return make(r->nodeId, [key = r->key, value = r->value](const KXTableNode& t) { return updateMetadata(t, key, value); });
    return std::nullopt;
}

} // namespace

std::unique_ptr<EditCommand> kxTableRequestHandler(const EditRequest& request)
{
    auto change = tableChangeFor(request);
    if (!change)
        return nullptr;
    return std::make_unique<TableEditCommand>(change->first, std::move(change->second));
}

bool tableMoveCrossesMerge(const KXTableNode& table, int from, int to, bool rows)
{
    const int lo = std::min(from, to);
    const int hi = std::max(from, to);
    for (const auto& r : tableMergedRegions(table.metadata())) {
        const int first = rows ? r.top : r.left;
        const int last = rows ? r.bottom : r.right;
        if (last >= lo && first <= hi)
            return true;
    }
    return false;
}

std::shared_ptr<KXTableNode> applyTableRequest(const KXTableNode& table, const EditRequest& request)
{
    const auto change = tableChangeFor(request);
    return change ? change->second(table) : nullptr;
}

} // namespace zn
