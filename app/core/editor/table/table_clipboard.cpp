#include "core/editor/table/table_clipboard.h"

#include "core/editor/kx_table_node.h"
#include "core/editor/table/table_edit_host.h"

#include <algorithm>

namespace zn {

QString tableClipboardText(const KXTableNode& table, int top, int left, int bottom, int right)
{
    const int lastRow = table.rowCount() - 1;
    const int lastCol = table.colCount() - 1;
    top = std::clamp(top, 0, lastRow);
    bottom = std::clamp(bottom, 0, lastRow);
    left = std::clamp(left, 0, lastCol);
    right = std::clamp(right, 0, lastCol);
    QString out;
    for (int r = std::min(top, bottom); r <= std::max(top, bottom); ++r) {
        if (r != std::min(top, bottom))
            out += u'\n';
        for (int c = std::min(left, right); c <= std::max(left, right); ++c) {
            if (c != std::min(left, right))
                out += u'\t';
            out += table.cellAt(r, c).toPlainText();
        }
    }
    return out;
}

std::vector<QStringList> parseTableClipboardText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    if (!text.contains(u'\t') && text.contains(QLatin1String("\\t")))
        text.replace(QLatin1String("\\t"), QStringLiteral("\t"));
    if (!text.contains(u'\n') && text.contains(QLatin1String("\\n")))
        text.replace(QLatin1String("\\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    std::vector<QStringList> rows;
    for (const QString& line : lines)
        rows.push_back(line.split(u'\t'));
    return rows;
}

bool pasteIntoTable(TableEditHost& host, const QString& nodeId, int row, int col, const QString& text)
{
    const auto rows = parseTableClipboardText(text);
    if (rows.empty())
        return false;
    const auto table = host.table(nodeId);
    if (!table)
        return host.updateCells(nodeId, {}, QStringLiteral("tablePaste")); // tells the user the table is gone
    int width = 0;
    for (const auto& cells : rows)
        width = std::max(width, int(cells.size()));
    row = std::clamp(row, 0, table->rowCount() - 1);
    col = std::clamp(col, 0, table->colCount() - 1);
    TableEditHost::CellBatch batch;
    batch.appendRows = std::max(0, row + int(rows.size()) - table->rowCount());
    batch.appendColumns = std::max(0, col + width - table->colCount());
    for (int i = 0; i < int(rows.size()); ++i)
        for (int k = 0; k < int(rows[size_t(i)].size()); ++k)
            batch.cells.emplace_back(row + i, col + k, rows[size_t(i)][k]);
    return host.updateCells(nodeId, batch, QStringLiteral("tablePaste"));
}

} // namespace zn
