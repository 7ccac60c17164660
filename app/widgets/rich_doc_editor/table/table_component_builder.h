#pragma once
#include "widgets/rich_doc_editor/table/table_grid_widget.h"

#include <memory>

namespace zn {

class ComponentBuilder;
class TableEditHost;

// The builder of table blocks: each table node is shown by a TableGridWidget that edits
// through the host (one host per editor, shared by its tables). A replaced node (an edit,
// an undo) reaches the same widget, which keeps its selection.
std::shared_ptr<ComponentBuilder> tableComponentBuilder(std::shared_ptr<TableEditHost> host, TableGridWidget::Look look);

} // namespace zn
