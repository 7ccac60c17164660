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

std::vector<double> tableAutoFitHeights(const KXTableNode& table, const QFont& font, const std::vector<double>& columnWidths)
{
    constexpr double kFitRowMin = 28;
    constexpr double kFitRowMax = 150;
    constexpr double kFitImageHeight = 108;
    constexpr double kFitTextPad = 20;
    constexpr double kFitSidePad = 24;
    QFont bold = font;
    bold.setWeight(QFont::DemiBold);
    std::vector<double> heights;
    for (int r = 0; r < table.rowCount(); ++r) {
        const QFontMetricsF metrics(r == 0 ? bold : font);
        double tallest = kFitRowMin;
        for (int c = 0; c < table.colCount(); ++c) {
            const bool image = table.cellImageAt(r, c).has_value();
            double h = image ? kFitImageHeight : kFitRowMin;
            const QString text = table.cellAt(r, c).toPlainText();
            if (!text.isEmpty()) {
                const double width = size_t(c) < columnWidths.size() ? columnWidths[size_t(c)] : kTableDefaultColumnWidth;
                const QRectF box = metrics.boundingRect(QRectF(0, 0, std::max(1.0, width - kFitSidePad), 1e6),
                                                        Qt::TextWordWrap, text);
                h = (image ? kFitImageHeight : 0) + box.height() + kFitTextPad;
            }
            tallest = std::max(tallest, h);
        }
        heights.push_back(std::clamp(std::ceil(tallest), kFitRowMin, kFitRowMax));
    }
    return heights;
}

} // namespace zn
