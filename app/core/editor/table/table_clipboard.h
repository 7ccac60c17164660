#pragma once
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zn {

class KXTableNode;
class TableEditHost;

// The cells of a table as clipboard text: cells joined by TAB, rows by LF, no line end
// after the last row; each cell gives its stored text (a formula its source), covered
// cells of merged regions included. Indices are clamped into the table.
QString tableClipboardText(const KXTableNode& table, int top, int left, int bottom, int right);

// The images of the cells last copied from any table of this process, with the exact text
// that copy put on the clipboard: a paste of that same text brings the images back.
struct TableImageClipboard {
    std::vector<std::vector<std::optional<QString>>> images;
    QString text;
};
const std::optional<TableImageClipboard>& tableImageClipboard();
void setTableImageClipboard(std::optional<TableImageClipboard> record);
// The image ids of a rectangle, row by row, in the shape of tableClipboardText's cells.
std::vector<std::vector<std::optional<QString>>> tableClipboardImages(const KXTableNode& table, int top, int left,
                                                                      int bottom, int right);

// Clipboard text as rows of cells: CR LF and CR become LF; a text without TAB splits at a
// typed backslash-t, one without LF at a typed backslash-n; empty lines at the end are
// dropped. No rows when the text held only line ends.
std::vector<QStringList> parseTableClipboardText(QString text);

// Writes clipboard text into the table from (row, col) on, growing the table at its bottom
// and right edge to hold every cell; a short line leaves the cells right of it alone.
// When the text is that of the last table copy, the copied images go into the cells that
// existed before the paste (an empty text then brings only the images). One undo step;
// answers whether the table changed. This is the paste the table's own
// keys and menu run, and the one a general paste calls when the caret is in a table cell.
bool pasteIntoTable(TableEditHost& host, const QString& nodeId, int row, int col, const QString& text);

} // namespace zn
