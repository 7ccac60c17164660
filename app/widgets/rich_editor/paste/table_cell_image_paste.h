#pragma once
#include <QString>

namespace zn {

class RichDocEditor;

// Puts a pasted image into the table cell that was last active, when the editor's
// selection lies in that cell's table: one table edit ("tableCellImage"). False, changing
// nothing, when there is no such cell or the selection is elsewhere.
bool pasteImageIntoActiveTableCell(RichDocEditor& editor, const QString& url);

} // namespace zn
