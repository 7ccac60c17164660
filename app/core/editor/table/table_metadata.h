#pragma once
#include "core/editor/node_metadata.h"

#include <QColor>

#include <optional>
#include <vector>

namespace zn {

class KXTableNode;

// The table's metadata keys and the readers and writers of their values. Every reader
// takes a value of another form than the table writes as absent.
namespace table_keys {
inline const QString columnWidths = QStringLiteral("columnWidths");
inline const QString rowHeights = QStringLiteral("rowHeights");
inline const QString columnAligns = QStringLiteral("columnAligns");
inline const QString cellAligns = QStringLiteral("cellAligns");
inline const QString cellColors = QStringLiteral("cellColors");
inline const QString cellFontColors = QStringLiteral("cellFontColors");
inline const QString cellFontSizes = QStringLiteral("cellFontSizes");
inline const QString mergedCells = QStringLiteral("mergedCells");
inline const QString frameWidth = QStringLiteral("frameWidth");
} // namespace table_keys

constexpr double kTableDefaultColumnWidth = 140;
constexpr double kTableMinColumnWidth = 60;
constexpr double kTableMaxColumnWidth = 2000;
constexpr double kTableDefaultRowHeight = 36;
constexpr double kTableMinRowHeight = 28;
constexpr double kTableMaxRowHeight = 500;

enum class KXColumnAlign { left, center, right };
KXColumnAlign columnAlignFromText(const QString& text);
QString columnAlignName(KXColumnAlign align);

// A merged region, both ends inclusive; its content lives in (top, left).
struct TableRegion {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    bool contains(int row, int col) const { return row >= top && row <= bottom && col >= left && col <= right; }
    bool overlaps(const TableRegion& o) const
    {
        return bottom >= o.top && o.bottom >= top && right >= o.left && o.right >= left;
    }
    bool operator==(const TableRegion&) const = default;
};

// "3,1": the key of a cell in the per-cell maps.
QString tableCellKey(int row, int col);

// Regions of "mergedCells" in list order; entries without four whole numbers are skipped.
std::vector<TableRegion> tableMergedRegions(const NodeMetadata& metadata);
QVariant tableMergedRegionsValue(const std::vector<TableRegion>& regions);
// The first region containing the cell.
std::optional<TableRegion> tableMergedRegionAt(const NodeMetadata& metadata, int row, int col);

// Stored width of a column (60..2000, else 140) and height of a row (28..500, else 36).
double tableColumnWidth(const NodeMetadata& metadata, int col);
double tableRowHeight(const NodeMetadata& metadata, int row);
KXColumnAlign tableColumnAlign(const NodeMetadata& metadata, int col);
// A cell's own alignment when "cellAligns" has one, else its column's.
KXColumnAlign tableCellAlign(const NodeMetadata& metadata, int row, int col);
// "#rrggbb" colours only.
std::optional<QColor> tableColorFromText(const QString& text);
QString tableColorText(const QColor& color);
std::optional<QColor> tableCellColor(const NodeMetadata& metadata, int row, int col);
std::optional<QColor> tableCellFontColor(const NodeMetadata& metadata, int row, int col);
std::optional<double> tableCellFontSize(const NodeMetadata& metadata, int row, int col);
// The user's frame width, none when unset or not positive.
std::optional<double> tableFrameWidth(const NodeMetadata& metadata);

// A per-cell map (cellColors, ...) with one entry set (an invalid value removes it).
QVariant tableCellMapWith(const NodeMetadata& metadata, const QString& key, int row, int col, const QVariant& value);
// A list of whole numbers for "columnWidths" / "rowHeights".
QVariant tableNumberList(const std::vector<double>& values);

} // namespace zn
