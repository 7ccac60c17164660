#include "core/editor/table/table_auto_fill.h"

#include "core/editor/kx_table_node.h"
#include "core/editor/table/table_number_text.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace zn {

namespace {

// 2^63: doubles at or past it (either sign) do not convert to a 64-bit integer.
constexpr double kAutoFillIntLimit = 9223372036854775808.0;

} // namespace

QString tableIncrementTextPattern(const QString& text, int64_t k)
{
    static const QRegularExpression pattern(QStringLiteral("^(.*?)(\\d+)(\\D*)$"));
    const auto m = pattern.match(text);
    if (!m.hasMatch())
        return text;
    bool ok = false;
    const qlonglong n = m.captured(2).toLongLong(&ok);
    if (!ok)
        return text;
    qlonglong next = 0;
    if (__builtin_add_overflow(n, qlonglong(k), &next))
        return text;
    return m.captured(1) + QString::number(next) + m.captured(3);
}

QString tableAutoFillValue(const QString& source, int64_t k, bool forward)
{
    const auto v = table_numbers::parseNumber(source);
    if (!v)
        return tableIncrementTextPattern(source, k);
    const double value = forward ? *v + double(k) : *v - double(k);
    if (!std::isfinite(value) || std::abs(value) >= kAutoFillIntLimit)
        return source;
    if (value == std::trunc(value))
        return QString::number(static_cast<qlonglong>(value));
    return table_numbers::formatFixed(value, 2);
}

std::vector<std::tuple<int, int, QString>> tableAutoFillCells(const KXTableNode& table, int r0, int c0, int r1, int c1)
{
    std::vector<std::tuple<int, int, QString>> out;
    if (r0 < 0 || c0 < 0 || r0 >= table.rowCount() || c0 >= table.colCount())
        return out;
    r1 = std::clamp(r1, 0, table.rowCount() - 1);
    c1 = std::clamp(c1, 0, table.colCount() - 1);
    const QString source = table.cellAt(r0, c0).toPlainText();
    if (r1 != r0) {
        const int step = r1 > r0 ? 1 : -1;
        for (int r = r0 + step, k = 1; r != r1 + step; r += step, ++k)
            out.emplace_back(r, c0, tableAutoFillValue(source, k, step > 0));
    } else if (c1 != c0) {
        const int step = c1 > c0 ? 1 : -1;
        for (int c = c0 + step, k = 1; c != c1 + step; c += step, ++k)
            out.emplace_back(r0, c, tableAutoFillValue(source, k, step > 0));
    }
    return out;
}

int tableAutoFillColumnExtent(const KXTableNode& table, int row, int col)
{
    if (row < 0 || col < 0 || row >= table.rowCount() || col >= table.colCount())
        return row;
    if (table.cellAt(row, col).toPlainText().trimmed().isEmpty())
        return row;
    const auto walk = [&](int neighbour) {
        int last = -1;
        for (int r = row + 1; r < table.rowCount() && !table.cellAt(r, neighbour).toPlainText().trimmed().isEmpty(); ++r)
            last = r;
        return last;
    };
    int extent = col > 0 ? walk(col - 1) : -1;
    if (extent < 0 && col + 1 < table.colCount())
        extent = walk(col + 1);
    if (extent < 0)
        extent = std::min(row + 10, table.rowCount() - 1);
    return extent;
}

} // namespace zn
