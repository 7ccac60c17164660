#pragma once
#include "widgets/rich_doc_editor/keyboard_action.h"

#include <vector>

namespace zn {

class EditingOps;
class EditorKeyHandler;

// The program's keyboard actions in chain order, in front of the framework's standard
// ones: the key handler first (its handled answer stops the standard text input at the
// end of the chain), then deletion of atomic blocks and raw links, Enter (snapshot,
// heading and quote split, code-block stop, caption exit), Tab and Backspace in captions,
// lists and tasks, Control+Enter on tasks, and the combinations that must not reach the
// framework. Both objects must outlive the actions.
std::vector<KeyboardAction> editorKeyboardChain(EditingOps& ops, EditorKeyHandler& handler);

} // namespace zn
