#include "widgets/rich_doc_editor/table/table_auto_fit.h"

#include "core/editor/kx_table_node.h"
#include "core/editor/table/table_metadata.h"

#include <QFontMetricsF>

#include <algorithm>

namespace zn {

std::vector<double> tableAutoFitWidths(const KXTableNode& table, const QFont& font,
                                       const std::function<QString(int, int)>& shownText)
{
    constexpr double kAutoFitPadding = 24;
    const QFontMetricsF metrics(font);
    std::vector<double> widths(size_t(table.colCount()), 0);
    for (int r = 0; r < table.rowCount(); ++r) {
        for (int c = 0; c < table.colCount(); ++c) {
            const QString text = shownText ? shownText(r, c) : table.cellAt(r, c).toPlainText();
            if (text.isEmpty())
                continue;
            double widest = 0;
            for (const QString& line : text.split(u'\n'))
                widest = std::max(widest, metrics.horizontalAdvance(line));
            widths[size_t(c)] = std::max(widths[size_t(c)], widest);
        }
    }
    for (double& w : widths)
        w = std::clamp(std::ceil(w + kAutoFitPadding), kTableMinColumnWidth, kTableMaxColumnWidth);
    return widths;
}

} // namespace zn
