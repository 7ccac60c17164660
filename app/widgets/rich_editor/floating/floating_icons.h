#pragma once
#include <QColor>
#include <QIcon>

namespace zn {

// The small line icons of the floating tools, drawn in the popup's ink colour.
enum class FloatingIcon {
    formatPainter,
    formatPainterFilled,
    clearFormat,
    sparkles,
    bold,
    italic,
    underline,
    strike,
    marker,
    letterA,
    link,
    chevronRight,
    chevronUp,
    copy,
    cut,
    paste,
    alignLeft,
    alignCenter,
    alignRight,
    alignJustify,
    selectAll,
    pastePlain,
    globe,
    folder,
    pen,
    brokenLink,
    bin,
    enter,
    check,
    cross,
};

QIcon floatingIcon(FloatingIcon kind, const QColor& ink, int size = 18);

} // namespace zn
