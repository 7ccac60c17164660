#pragma once
#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>

class QMenu;

namespace zn {

class RichDocEditor;

// What the context menu needs beyond the editor and its configuration.
struct EditorContextMenuHooks {
    // The link dialog for the selection (Insert > Link).
    std::function<void()> onLink;
    // The colour, size and alignment choices that the selection toolbar shares.
    std::function<void()> afterFormatting;
};

// The right-click menu over the note body: clipboard rows, the Format, Paragraph, Insert,
// AI Operations and List Number submenus and the note commands the host offers. A right
// click on an image or an atomic block selects that block first. The menu deletes itself
// when closed; rows whose host command is missing are disabled.
QMenu* showEditorContextMenu(RichDocEditor& editor, QPoint globalPos, EditorContextMenuHooks hooks);

// The height estimate of the menu (38 per row, the end and group gaps), used for placement.
int editorContextMenuEstimate(bool aiRow, bool listNumberRow, bool reminderRow);
// The menu's top-left corner in the window for a pointer at p (window coordinates).
QPoint editorContextMenuPosition(QPoint p, QSize window, int estimate, int topLimit, int bottomLimit);

} // namespace zn
