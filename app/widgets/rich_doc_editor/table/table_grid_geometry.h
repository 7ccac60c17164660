#pragma once
#include <cstddef>
#include <utility>
#include <vector>

namespace zn {

class KXTableNode;

// Where the rows and columns of a shown table lie: running sums of the row heights and
// column widths (from the node's metadata, or widths being dragged), so that finding the
// rows in view or the cell under a point is a binary search, whatever the table's size.
class TableGridGeometry {
public:
    // Without widths of its own (no overrides, no stored list) a table shares `fillWidth`
    // among its columns, each at least the default width.
    void rebuild(const KXTableNode& table, const std::vector<double>& widthOverrides = {},
                 const std::vector<double>& heightOverrides = {}, double fillWidth = 0);

    int rowCount() const { return int(_rowY.size()) - 1; }
    int colCount() const { return int(_colX.size()) - 1; }
    double rowTop(int row) const { return _rowY[std::size_t(row)]; }
    double rowBottom(int row) const { return _rowY[std::size_t(row) + 1]; }
    double colLeft(int col) const { return _colX[std::size_t(col)]; }
    double colRight(int col) const { return _colX[std::size_t(col) + 1]; }
    double totalWidth() const { return _colX.back(); }
    double totalHeight() const { return _rowY.back(); }
    double columnWidth(int col) const { return colRight(col) - colLeft(col); }
    std::vector<double> columnWidths() const;
    // Whether the widths come from overrides or the stored list, not from sharing.
    bool explicitWidths() const { return _explicitWidths; }
    // The narrowest the columns get: their explicit widths, else the default per column.
    double minimumWidth() const { return _minimumWidth; }
    std::vector<double> rowHeights() const;

    // The row or column holding a coordinate, clamped into the table.
    int rowAt(double y) const;
    int colAt(double x) const;
    // The first and last rows meeting the span [top, bottom).
    std::pair<int, int> rowsIn(double top, double bottom) const;
    std::pair<int, int> colsIn(double left, double right) const;

private:
    std::vector<double> _rowY{0};
    std::vector<double> _colX{0};
    bool _explicitWidths = false;
    double _minimumWidth = 0;
};

} // namespace zn
