#pragma once
#include "core/highlight/highlight_scope.h"

#include <QColor>
#include <QStringView>

namespace zn {

// The default colours of highlighted code, github-like, one table per theme, keyed by scope
// name so every view (editor, preview, exports) maps spans to formats the same way.
// A dotted name falls back to its first part ("title.function_" -> "title").
// The tables are constant data; safe on any thread. (QColor makes this the one file of the
// highlighter that needs Qt Gui.)

enum class HighlightTheme { Light, Dark };

struct HighlightStyle {
    QColor color;      // invalid: the theme's text colour
    QColor background; // invalid: none
    bool bold = false;
    bool italic = false;

    bool operator==(const HighlightStyle&) const = default;
};

// The style of a scope name; a default style (plain text) for an unknown name.
HighlightStyle highlightStyle(HighlightTheme theme, QStringView scopeName);
HighlightStyle highlightStyle(HighlightTheme theme, HighlightScope scope);

// The text and background colours of a code block.
QColor highlightForeground(HighlightTheme theme);
QColor highlightBackground(HighlightTheme theme);

} // namespace zn
