#include "widgets/rich_editor/paste/table_cell_image_paste.h"

#include "core/editor/table/table_edit_host.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/rich_editor/table/table_editor_wiring.h"

namespace zn {

bool pasteImageIntoActiveTableCell(RichDocEditor& editor, const QString& url)
{
    TableEditorWiring* wiring = TableEditorWiring::of(editor);
    TableEditHost* host = wiring ? wiring->host().get() : nullptr;
    if (!host || !host->activeTableCell() || url.isEmpty())
        return false;
    const ActiveTableCell cell = *host->activeTableCell();
    const auto& sel = editor.session().composer().selection();
    if (!sel || sel->base.nodeId != cell.nodeId || sel->extent.nodeId != cell.nodeId || !host->table(cell.nodeId))
        return false;
    return host->updateCellImage(cell.nodeId, cell.row, cell.col, url);
}

} // namespace zn
