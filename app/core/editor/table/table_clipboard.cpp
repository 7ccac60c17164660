#include "core/editor/table/table_clipboard.h"

#include "core/editor/kx_table_node.h"
#include "core/editor/table/table_edit_host.h"

#include <algorithm>

namespace zn {

namespace {

// A copied range inside the table, corners in either order: first and last row and column.
struct TableCopyRange {
    int r0, c0, r1, c1;
};

TableCopyRange tableCopyRange(const KXTableNode& table, int top, int left, int bottom, int right)
{
    const int lastRow = table.rowCount() - 1;
    const int lastCol = table.colCount() - 1;
    top = std::clamp(top, 0, lastRow);
    bottom = std::clamp(bottom, 0, lastRow);
    left = std::clamp(left, 0, lastCol);
    right = std::clamp(right, 0, lastCol);
    return {std::min(top, bottom), std::min(left, right), std::max(top, bottom), std::max(left, right)};
}

} // namespace

QString tableClipboardText(const KXTableNode& table, int top, int left, int bottom, int right)
{
    const TableCopyRange range = tableCopyRange(table, top, left, bottom, right);
    QString out;
    for (int r = range.r0; r <= range.r1; ++r) {
        if (r != range.r0)
            out += u'\n';
        for (int c = range.c0; c <= range.c1; ++c) {
            if (c != range.c0)
                out += u'\t';
            out += table.cellAt(r, c).toPlainText();
        }
    }
    return out;
}

namespace {

std::optional<TableImageClipboard>& tableImageClipboardRecord()
{
    static std::optional<TableImageClipboard> record;
    return record;
}

} // namespace

const std::optional<TableImageClipboard>& tableImageClipboard()
{
    return tableImageClipboardRecord();
}

void setTableImageClipboard(std::optional<TableImageClipboard> record)
{
    tableImageClipboardRecord() = std::move(record);
}

std::vector<std::vector<std::optional<QString>>> tableClipboardImages(const KXTableNode& table, int top, int left,
                                                                      int bottom, int right)
{
    const TableCopyRange range = tableCopyRange(table, top, left, bottom, right);
    std::vector<std::vector<std::optional<QString>>> out;
    for (int r = range.r0; r <= range.r1; ++r) {
        out.emplace_back();
        for (int c = range.c0; c <= range.c1; ++c)
            out.back().push_back(table.cellImageAt(r, c));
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
    // The copied images come along only with the very text of their copy (whatever its line ends).
    const auto& record = tableImageClipboard();
    QString plainEnds = text;
    plainEnds.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    const bool withImages = record && (record->text == text || record->text == plainEnds);
    if (rows.empty() && !withImages)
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
    if (withImages) {
        // Only into cells the table had before this paste grew it.
        for (int i = 0; i < int(record->images.size()) && row + i < table->rowCount(); ++i) {
            const auto& line = record->images[size_t(i)];
            for (int j = 0; j < int(line.size()) && col + j < table->colCount(); ++j)
                if (line[size_t(j)] != table->cellImageAt(row + i, col + j))
                    batch.images.emplace_back(row + i, col + j, line[size_t(j)]);
        }
    }
    if (batch.cells.empty() && batch.images.empty())
        return false;
    return host.updateCells(nodeId, batch, QStringLiteral("tablePaste"));
}

} // namespace zn
