#pragma once
#include <QString>

#include <cstdint>
#include <tuple>
#include <vector>

namespace zn {

class KXTableNode;

// What the k-th cell away from a fill's source gets: a number counts on by one per cell
// (down and right add, up and left subtract; whole values without decimals, others with
// two); a text counts on its last run of digits ("Week 1" → "Week 2"); a text without
// digits repeats. A number too large for whole-number arithmetic, or not finite, repeats
// the source text unchanged.
QString tableAutoFillValue(const QString& source, int64_t k, bool forward);
// The text with its last run of digits counted on by k; unchanged without digits or when
// they do not fit a 64-bit integer.
QString tableIncrementTextPattern(const QString& text, int64_t k);

// The cells a fill-handle drag from (r0, c0) to (r1, c1) writes, from the source outwards:
// along the source column when the rows differ (a diagonal drag fills only the column),
// else along the source row. Nothing when the end is the source.
std::vector<std::tuple<int, int, QString>> tableAutoFillCells(const KXTableNode& table, int r0, int c0, int r1, int c1);

// The last row a double press on the fill handle of (row, col) fills: as far down as the
// left neighbour column (else the right one) holds text, else ten rows, within the table.
// `row` itself when there is nothing to fill.
int tableAutoFillColumnExtent(const KXTableNode& table, int row, int col);

} // namespace zn
