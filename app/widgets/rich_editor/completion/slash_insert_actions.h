#pragma once
#include "core/editor_shell/insert_menu_items.h"

#include <QString>

namespace zn {

class EditingOps;
class MathEntryPoints;
class RichDocEditor;

// The slash menu's insert for each item: blocks the editor makes itself (rule, table,
// code block, quote, collapsible block, formula, diagram, whiteboard, drawing, inline
// code) and the host's callbacks for the rest (link dialog, image, attachment,
// decorations). The pointers must outlive the actions.
InsertMenuActions slashInsertActions(RichDocEditor& editor, EditingOps& ops, MathEntryPoints& math);

// Why an item cannot be inserted in this editor (the host gave no way to do it); empty
// when it can.
QString slashItemUnavailableReason(const RichDocEditor& editor, const QString& itemId);

} // namespace zn
