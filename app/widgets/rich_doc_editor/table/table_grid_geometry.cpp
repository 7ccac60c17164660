#include "widgets/rich_doc_editor/table/table_grid_geometry.h"

#include "core/editor/kx_table_node.h"
#include "core/editor/table/table_metadata.h"

#include <algorithm>

namespace zn {

namespace {

int tableLineAt(const std::vector<double>& edges, double v)
{
    const auto it = std::upper_bound(edges.begin(), edges.end(), v);
    const int index = int(it - edges.begin()) - 1;
    return std::clamp(index, 0, int(edges.size()) - 2);
}

// A row holding a picture, while no heights are set, makes room for it above the text.
double tableImageRowHeight(const KXTableNode& table, int row)
{
    constexpr double kImageRowHeight = 124;
    constexpr double kImageRowTextBand = 26;
    constexpr double kImageRowMax = 150;
    double h = 0;
    for (int c = 0; c < table.colCount(); ++c)
        if (table.cellImageAt(row, c))
            h = std::max(h, kImageRowHeight + (table.cellAt(row, c).isEmpty() ? 0 : kImageRowTextBand));
    return std::min(h, kImageRowMax);
}

} // namespace

void TableGridGeometry::rebuild(const KXTableNode& table, const std::vector<double>& widthOverrides,
                                const std::vector<double>& heightOverrides, double fillWidth)
{
    const NodeMetadata& m = table.metadata();
    _rowY.assign(size_t(table.rowCount()) + 1, 0);
    const QVariant storedHeights = m.value(table_keys::rowHeights);
    const bool explicitHeights = !heightOverrides.empty() || (storedHeights.typeId() == QMetaType::QVariantList &&
                                                              !storedHeights.toList().isEmpty());
    for (int r = 0; r < table.rowCount(); ++r) {
        double h = size_t(r) < heightOverrides.size() ? heightOverrides[size_t(r)] : tableRowHeight(m, r);
        if (!explicitHeights)
            h = std::max(h, tableImageRowHeight(table, r));
        _rowY[size_t(r) + 1] = _rowY[size_t(r)] + h;
    }
    _colX.assign(size_t(table.colCount()) + 1, 0);
    const QVariant stored = m.value(table_keys::columnWidths);
    _explicitWidths = !widthOverrides.empty() ||
                      (stored.typeId() == QMetaType::QVariantList && !stored.toList().isEmpty());
    const int cols = table.colCount();
    const double shared = cols > 0 ? std::max(kTableDefaultColumnWidth, fillWidth / cols) : 0;
    for (int c = 0; c < cols; ++c) {
        double w = shared;
        if (_explicitWidths)
            w = size_t(c) < widthOverrides.size() ? widthOverrides[size_t(c)] : tableColumnWidth(m, c);
        _colX[size_t(c) + 1] = _colX[size_t(c)] + w;
    }
    _minimumWidth = _explicitWidths ? _colX.back() : cols * kTableDefaultColumnWidth;
}

std::vector<double> TableGridGeometry::columnWidths() const
{
    std::vector<double> out;
    for (int c = 0; c < colCount(); ++c)
        out.push_back(columnWidth(c));
    return out;
}

std::vector<double> TableGridGeometry::rowHeights() const
{
    std::vector<double> out;
    for (int r = 0; r < rowCount(); ++r)
        out.push_back(rowBottom(r) - rowTop(r));
    return out;
}

int TableGridGeometry::rowAt(double y) const
{
    return tableLineAt(_rowY, y);
}

int TableGridGeometry::colAt(double x) const
{
    return tableLineAt(_colX, x);
}

std::pair<int, int> TableGridGeometry::rowsIn(double top, double bottom) const
{
    return {rowAt(top), rowAt(std::max(top, bottom - 0.01))};
}

std::pair<int, int> TableGridGeometry::colsIn(double left, double right) const
{
    return {colAt(left), colAt(std::max(left, right - 0.01))};
}

} // namespace zn
