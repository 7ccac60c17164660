#include "core/commands/command_bindings.h"

namespace zn {

CommandBindingContext& CommandBindingContext::instance()
{
    static CommandBindingContext context;
    return context;
}

const QStringList& CommandBindingContext::editorContextIds()
{
    static const QStringList ids{
        "editor.undo", "editor.redo", "editor.toggleBold", "editor.toggleItalic", "editor.toggleUnderline",
        "editor.toggleStrikethrough", "editor.toggleCode", "editor.toggleSuperscript", "editor.toggleSubscript",
        "editor.toggleHighlight", "editor.textColor", "editor.heading1", "editor.heading2", "editor.heading3",
        "editor.bulletList", "editor.numberedList", "editor.taskList", "editor.blockquote", "editor.indent",
        "editor.outdent", "editor.moveBlockUp", "editor.moveBlockDown", "editor.insertLink", "editor.insertImage",
        "editor.insertTable", "editor.insertCodeBlock", "editor.insertMathInline", "editor.insertMathBlock",
        "editor.insertDiagram", "editor.insertCanvas", "editor.insertInkCanvas", "editor.insertHorizontalRule",
        "editor.insertCollapsible", "editor.insertAttachment", "editor.insertTemplate", "editor.insertMathFormula",
        "editor.insertDecoration", "editor.find", "editor.findReplace", "editor.findNext", "editor.findPrevious",
        "editor.increaseFontSize", "editor.decreaseFontSize", "editor.resetFontSize", "editor.pageZoomIn",
        "editor.pageZoomOut", "editor.pageZoomReset", "editor.clearFormatting", "view.togglePreview",
        "editor.togglePenMode", "navigate.backlinks", "editor.changeKind", "ai.continueWriting", "ai.rewrite",
        "ai.translate", "ai.summarize", "ai.explain", "ai.custom", "ai.template", "ai.extractActionItems",
        "ai.extractKeyPoints", "ai.extractOutline", "ai.extractSummaryCard", "ai.openChatPanel", "ai.openPopover",
        "ai.toggleGhostText", "ai.toggleRagWriting", "ai.toggleTagAssistant", "note.style.thisNote",
        "note.style.kindTheme"};
    return ids;
}

const QStringList& CommandBindingContext::globalIds()
{
    static const QStringList ids{
        "file.newNote", "file.save", "file.export", "file.print", "file.nearbySend", "file.nearbyReceive",
        "file.viewHistory", "app.settings", "tab.next", "tab.previous", "tab.close", "list.rename", "list.copyLink",
        "list.duplicate", "view.toggleSidebar", "view.toggleFocusMode", "view.toggleToolbox", "view.toggleFilterPanel",
        "navigate.quickOpen", "navigate.graphView", "vault.switch", "vault.create", "vault.sync", "vault.backup",
        "vault.knowledgeOrganizer", "security.lockAllNotes", "tag.manage", "tag.addToNote", "help.commandPalette",
        "help.shortcuts", "help.userGuide", "help.about"};
    return ids;
}

void CommandBindingContext::bindEditorCommands(const std::function<CommandHandler(const QString& id)>& handlerFor)
{
    QStringList& bound = _contextBindings[mainEditorContext];
    bound.clear();
    for (const QString& id : editorContextIds()) {
        bound << id;
        // A command the running program cannot perform yet stays unbound: the palette
        // shows it dimmed instead of running nothing.
        if (CommandHandler handler = handlerFor(id))
            _registry.bindHandler(id, std::move(handler));
    }
}

void CommandBindingContext::bindGlobalCommands(const std::function<CommandHandler(const QString& id)>& handlerFor)
{
    for (const QString& id : globalIds())
        _registry.bindHandler(id, handlerFor(id));
}

} // namespace zn
