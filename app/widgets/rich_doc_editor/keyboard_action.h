#pragma once
#include "core/editor/editor.h"

#include <QKeyEvent>

#include <functional>
#include <vector>

namespace zn {

class DocumentView;

// What a keyboard action answers: let the next action try, consume the key (the view
// reports it handled), or stop the chain and report it not handled so the key travels on
// to the enclosing widgets.
enum class ExecutionInstruction { continueExecution, haltExecution, blocked };

// One link of the view's keyboard chain. Actions see key presses (including auto-repeat)
// and key releases; they are tried in order until one halts or blocks. The program's own
// actions stand in front of the framework's standard ones.
using KeyboardAction = std::function<ExecutionInstruction(EditContext& context, const QKeyEvent& event)>;

// The framework's standard actions over a view, in this order: clipboard and select all,
// Enter (split; Shift+Enter a line break inside the block), Backspace and Delete (by
// character or, with Control, by word; joining blocks and removing atomic blocks),
// caret moves (arrows, Home/End, Page Up/Down, with Shift to extend), typed characters.
std::vector<KeyboardAction> standardKeyboardActions(DocumentView& view);

} // namespace zn
