#pragma once
#include <functional>

namespace zn {

class CommandBindingContext;
class EditorPane;

// Binds the editor context's commands (palette, menus) to the editor of whichever note is
// open when they run: activePane is asked each time and may answer null (nothing happens).
// Commands the editor cannot perform yet stay unbound.
void bindEditorCommandsToActivePane(std::function<EditorPane*()> activePane);
void bindEditorCommandsToActivePane(std::function<EditorPane*()> activePane, CommandBindingContext& context);

} // namespace zn
