#include "core/editor/blocks/task_completion.h"

#include "core/editor/default_edit_commands.h"

namespace zn {

bool setTaskCompletionFromCheckbox(Editor& editor, const QString& nodeId, bool isComplete)
{
    const int index = editor.document().indexOf(nodeId);
    if (index < 0)
        return false;
    const auto* task = dynamic_cast<const TaskNode*>(editor.document().nodeAt(index).get());
    if (!task)
        return false;
    std::vector<EditRequestPtr> requests;
    if (const auto& current = editor.composer().selection()) {
        const auto atEnd = DocumentSelection::collapsed(DocumentPosition::text(nodeId, task->text().length()));
        if (*current != atEnd)
            requests.push_back(std::make_shared<const ChangeSelectionRequest>(atEnd, SelectionReason::userInteraction));
    }
    requests.push_back(std::make_shared<const ChangeTaskCompletionRequest>(nodeId, isComplete));
    return editor.execute(requests);
}

} // namespace zn
