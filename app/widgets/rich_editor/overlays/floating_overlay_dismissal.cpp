#include "widgets/rich_editor/overlays/floating_overlay_dismissal.h"

#include "widgets/rich_editor/completion/editor_completion.h"
#include "widgets/rich_editor/find/editor_find_controller.h"
#include "widgets/rich_editor/floating/floating_tools.h"
#include "widgets/rich_editor/rich_doc_editor.h"

namespace zn {

void dismissEveryFloatingOverlay(RichDocEditor& editor)
{
    if (FloatingTools* floating = editor.floatingTools())
        floating->dismissAll();
    if (EditorCompletion* completion = editor.completion())
        completion->dismissAll();
    if (EditorFindController* find = EditorFindController::existing(editor))
        find->dismissFindPanel(true);
}

void dismissOverlaysAfterFocusLoss(RichDocEditor& editor)
{
    if (FloatingTools* floating = editor.floatingTools())
        floating->dismissAfterFocusLoss();
    if (EditorCompletion* completion = editor.completion())
        completion->dismissAll();
    if (QWidget* toast = editor.toast())
        toast->deleteLater();
}

} // namespace zn
