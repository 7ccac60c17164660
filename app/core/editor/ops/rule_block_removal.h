#pragma once
#include <QString>

namespace zn {

class Editor;

// Deletes a horizontal-rule block and keeps the caret in the note: at the start of the
// block after it; at the end of the block before it when the rule ends the note; in a new
// empty paragraph when the rule was the only block. Nothing for a node that is gone.
// UI thread only.
void deleteRuleBlock(Editor& editor, const QString& nodeId);

} // namespace zn
