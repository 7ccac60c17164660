#include "main/editor_command_wiring.h"

#include "core/commands/command_bindings.h"
#include "widgets/editor_pane/editor_pane.h"
#include "widgets/rich_editor/editor_command_actions.h"
#include "widgets/rich_editor/rich_doc_editor.h"

namespace zn {

void bindEditorCommandsToActivePane(std::function<EditorPane*()> activePane)
{
    bindEditorCommandsToActivePane(std::move(activePane), CommandBindingContext::instance());
}

void bindEditorCommandsToActivePane(std::function<EditorPane*()> activePane, CommandBindingContext& context)
{
    context.bindEditorCommands([activePane = std::move(activePane)](const QString& id) -> CommandHandler {
        using PaneAction = void (EditorPane::*)();
        PaneAction paneAction = nullptr;
        if (id == QLatin1String("editor.pageZoomIn"))
            paneAction = &EditorPane::pageZoomIn;
        else if (id == QLatin1String("editor.pageZoomOut"))
            paneAction = &EditorPane::pageZoomOut;
        else if (id == QLatin1String("editor.pageZoomReset"))
            paneAction = &EditorPane::pageZoomReset;
        if (paneAction)
            return [activePane, paneAction] {
                if (EditorPane* pane = activePane())
                    (pane->*paneAction)();
            };
        // The Markdown source takes the formatting, find and preview commands itself.
        const bool markdownOnly = id == QLatin1String("view.togglePreview") || id == QLatin1String("editor.insertLink");
        if (!hasEditorCommandAction(id) && !markdownOnly)
            return {};
        return [activePane, id] {
            EditorPane* pane = activePane();
            if (!pane || pane->runMarkdownCommand(id))
                return;
            if (pane->editor())
                runEditorCommand(*pane->editor(), id);
        };
    });
}

} // namespace zn
