#pragma once
#include <QFont>

#include <functional>
#include <vector>

namespace zn {

class KXTableNode;

// Column widths that fit each column's widest line of shown text (a formula's result, not
// its source) plus the cell padding, within the stored limits (60 to 2000).
// `shownText` gives what a cell shows; empty means the cell's own text.
std::vector<double> tableAutoFitWidths(const KXTableNode& table, const QFont& font,
                                       const std::function<QString(int row, int col)>& shownText = {});

// Row heights that fit each row's tallest cell: its text wrapped to the column's width less
// the padding, plus room for an image; 28 to 150. The first row is measured in the header
// row's bold weight.
std::vector<double> tableAutoFitHeights(const KXTableNode& table, const QFont& font, const std::vector<double>& columnWidths);

} // namespace zn
