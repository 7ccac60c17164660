#include "widgets/rich_editor/editor_command_actions.h"

#include "widgets/rich_editor/block_moves/editor_block_moves.h"
#include "widgets/rich_editor/find/editor_find_controller.h"

#include "core/commands/command_tables.h"
#include "core/editor/attribution.h"
#include "core/editor/ops/editing_ops.h"
#include "widgets/rich_doc_editor/editor_key_handler.h"
#include "widgets/rich_doc_editor/rich_editing_session.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/rich_editor/wys_controller.h"

#include <QHash>
#include <QKeyEvent>

#include <functional>

namespace zn {

namespace {

using Action = std::function<void(RichEditingSession&)>;

Action inlineToggle(const char* attribution)
{
    const QString id = QString::fromLatin1(attribution);
    return [id](RichEditingSession& s) { s.ops().toggleInlineAttribution(NamedAttribution::get(id)); };
}

// Actions that edit go through the safe command path; the rest act at once.
const QHash<QString, Action>& editingActions()
{
    static const QHash<QString, Action> actions{
        {QStringLiteral("editor.toggleBold"), inlineToggle("bold")},
        {QStringLiteral("editor.toggleItalic"), inlineToggle("italics")},
        {QStringLiteral("editor.toggleUnderline"), inlineToggle("underline")},
        {QStringLiteral("editor.toggleStrikethrough"), inlineToggle("strikethrough")},
        {QStringLiteral("editor.toggleCode"), inlineToggle("inline_code")},
        {QStringLiteral("editor.toggleSuperscript"), [](RichEditingSession& s) { s.ops().toggleSuperSubscript(true); }},
        {QStringLiteral("editor.toggleSubscript"), [](RichEditingSession& s) { s.ops().toggleSuperSubscript(false); }},
        {QStringLiteral("editor.toggleHighlight"), [](RichEditingSession& s) { s.ops().toggleHighlightLastUsed(); }},
        {QStringLiteral("editor.textColor"), [](RichEditingSession& s) { s.ops().toggleTextColorLastUsed(); }},
        {QStringLiteral("editor.heading1"), [](RichEditingSession& s) { s.ops().safeHeading(1); }},
        {QStringLiteral("editor.heading2"), [](RichEditingSession& s) { s.ops().safeHeading(2); }},
        {QStringLiteral("editor.heading3"), [](RichEditingSession& s) { s.ops().safeHeading(3); }},
        {QStringLiteral("editor.bulletList"), [](RichEditingSession& s) { s.ops().toggleUnorderedListNode(); }},
        {QStringLiteral("editor.numberedList"), [](RichEditingSession& s) { s.ops().toggleOrderedListNode(); }},
        {QStringLiteral("editor.taskList"), [](RichEditingSession& s) { s.ops().toggleTaskNode(); }},
        {QStringLiteral("editor.blockquote"), [](RichEditingSession& s) { s.ops().toggleBlockquoteNode(); }},
        {QStringLiteral("editor.insertCodeBlock"), [](RichEditingSession& s) { s.ops().toggleCodeBlockNode(); }},
        // Indent and outdent do what Tab and Shift+Tab do in lists and tasks.
        {QStringLiteral("editor.indent"), [](RichEditingSession& s) { s.ops().taskTabIndent(false); }},
        {QStringLiteral("editor.outdent"), [](RichEditingSession& s) { s.ops().taskTabIndent(true); }},
        {QStringLiteral("editor.clearFormatting"), [](RichEditingSession& s) { s.ops().clearInlineFormatting(); }},
    };
    return actions;
}

const QHash<QString, std::function<void(RichDocEditor&)>>& directActions()
{
    static const QHash<QString, std::function<void(RichDocEditor&)>> actions{
        {QStringLiteral("editor.undo"), [](RichDocEditor& e) { e.undo(); }},
        {QStringLiteral("editor.redo"), [](RichDocEditor& e) { e.redo(); }},
        {QStringLiteral("editor.increaseFontSize"),
         [](RichDocEditor& e) {
             if (auto* s = e.editing())
                 s->keyHandler().zoomIn();
         }},
        {QStringLiteral("editor.decreaseFontSize"),
         [](RichDocEditor& e) {
             if (auto* s = e.editing())
                 s->keyHandler().zoomOut();
         }},
        {QStringLiteral("editor.resetFontSize"),
         [](RichDocEditor& e) {
             if (auto* s = e.editing())
                 s->keyHandler().zoomReset();
         }},
    };
    return actions;
}

// Find and block moves: features of the editor with their own controllers, keyed by the
// editor's keys as well as by the palette.
const QHash<QString, std::function<void(RichDocEditor&)>>& featureActions()
{
    static const QHash<QString, std::function<void(RichDocEditor&)>> actions{
        {QStringLiteral("editor.find"), [](RichDocEditor& e) { EditorFindController::of(e).openFromCommand(false); }},
        {QStringLiteral("editor.findReplace"),
         [](RichDocEditor& e) { EditorFindController::of(e).openFromCommand(true); }},
        {QStringLiteral("editor.findNext"), [](RichDocEditor& e) { EditorFindController::of(e).navigateMatch(1); }},
        {QStringLiteral("editor.findPrevious"),
         [](RichDocEditor& e) { EditorFindController::of(e).navigateMatch(-1); }},
        {QStringLiteral("editor.moveBlockUp"), [](RichDocEditor& e) { EditorBlockMoves::of(e).moveSelection(-1); }},
        {QStringLiteral("editor.moveBlockDown"), [](RichDocEditor& e) { EditorBlockMoves::of(e).moveSelection(1); }},
    };
    return actions;
}

} // namespace

bool hasEditorCommandAction(const QString& id)
{
    return editingActions().contains(id) || directActions().contains(id) || featureActions().contains(id);
}

bool runEditorCommand(RichDocEditor& editor, const QString& id)
{
    if (const auto feature = featureActions().constFind(id); feature != featureActions().constEnd()) {
        if (!editor.isLoadingDocument())
            (*feature)(editor);
        return true;
    }
    if (const auto direct = directActions().constFind(id); direct != directActions().constEnd()) {
        (*direct)(editor);
        return true;
    }
    const auto editing = editingActions().constFind(id);
    if (editing == editingActions().constEnd())
        return false;
    const Action action = *editing;
    auto run = [action](RichDocEditor& e) {
        if (auto* s = e.editing(); s && !e.isLoadingDocument())
            action(*s);
    };
    if (WysController* c = editor.config().controller; c && c->attached() == &editor)
        c->runCommand(run);
    else
        editor.runCommand(run);
    return true;
}

QString editorCommandForKey(const QKeyEvent& event)
{
    if (EditorKeyHandler::performsKey(event))
        return {};
    const auto mods = event.modifiers();
    KeyActivator pressed;
    pressed.key = Qt::Key(event.key());
    pressed.control = mods & Qt::ControlModifier;
    pressed.shift = mods & Qt::ShiftModifier;
    pressed.alt = mods & Qt::AltModifier;
    pressed.meta = mods & Qt::MetaModifier;
    // The table, not the registry: the keys work whether or not the palette's registry
    // was filled.
    for (const CommandDef& def : editorCommands())
        if (def.shortcut && *def.shortcut == pressed
            && (editingActions().contains(def.id) || featureActions().contains(def.id)))
            return def.id;
    return {};
}

} // namespace zn
