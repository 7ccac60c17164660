#pragma once
#include <QString>

namespace zn {

class Editor;

// Ticks or unticks a task the way its check box does: when the editor holds a selection
// elsewhere, the caret first settles at the end of the task, so the change is seen where
// it happens. One transaction; false when the node is no task.
bool setTaskCompletionFromCheckbox(Editor& editor, const QString& nodeId, bool isComplete);

} // namespace zn
