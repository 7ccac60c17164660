#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>

#include <QColor>

#include <functional>

class QWidget;
class QFrame;

namespace zn {

// What the note header offers for its text fields (title, subtitle, author, abstract).
// The header's builder fills these in; the menu only calls them.
struct HeaderFieldHooks {
    // Focuses the field under a global point; false when no field is there.
    std::function<bool(QPoint globalPos)> focusFieldAt;
    std::function<bool()> hasSelection;
    std::function<void()> cut, copy, paste, selectAll;
};

// The small menu of a header text field: Cut and Copy (with a selection in the field),
// Paste (with text on the clipboard) and Select All. It sits above the pointer (below when
// there is no room), inside the window; a click anywhere else closes it.
QFrame* showHeaderFieldMenu(QWidget* window, QPoint globalPos, const HeaderFieldHooks& hooks, QColor paper, QColor ink);

// The menu's rectangle for a pointer at p in a window of size w, with n rows.
QRect headerFieldMenuRect(QPoint p, QSize window, int rows);

} // namespace zn
