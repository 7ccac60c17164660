#pragma once
#include <QString>

class QKeyEvent;

namespace zn {

class RichDocEditor;

// The editor-context commands one rich editor performs itself, by command id: inline and
// block formatting, headings, lists, tasks, indent, code blocks, font zoom, clearing
// formatting, undo and redo, find and replace, block moves. Ids of features other parts of
// the program provide (inserts, AI, panels) have no action here.
bool hasEditorCommandAction(const QString& id);
// Runs the command on the editor the safe way (focus, the last selection); false for an id
// without an action here.
bool runEditorCommand(RichDocEditor& editor, const QString& id);

// The editor-context command whose shortcut the key event is, when the editor performs it
// and its own key handling does not already; empty otherwise.
QString editorCommandForKey(const QKeyEvent& event);

} // namespace zn
