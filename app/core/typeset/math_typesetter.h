#pragma once
#include "core/typeset/math_box.h"
#include "core/typeset/math_parser.h"

#include <QColor>
#include <QString>
#include <variant>

namespace zn {

class MathFonts;

// Display: a formula block of its own (large operators, limits above and below).
// Text: a formula inside a line of text.
enum class MathMode : quint8 { Text, Display };

using MathResult = std::variant<MathBox, MathParseError>;

// The entry point for everything that shows a LaTeX formula: parses, lays out and returns
// a box that paints on any QPainter (screen, QImage, QPdfWriter). pixelSize is the size of
// 1em for the formula's text. A formula that does not parse gives the error and its offset;
// nothing is drawn for it. pixelSize is clamped to [1, 1024]. Uses the fonts of the calling
// thread: the GUI thread's by default.
class MathTypesetter {
public:
    explicit MathTypesetter(MathFonts& fonts);
    MathTypesetter();

    MathResult typeset(const QString& latex, MathMode mode, qreal pixelSize, const QColor& color) const;

private:
    MathFonts& _fonts;
};

} // namespace zn
