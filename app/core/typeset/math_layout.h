#pragma once
#include "core/typeset/math_atom.h"
#include "core/typeset/math_box.h"

#include <QColor>

namespace zn {

class MathFonts;

// Lays an atom tree out the way TeX does (Appendix G, simplified where KaTeX simplifies):
// atom spacing, fractions, scripts and limits, radicals, delimiters sized to their
// contents, arrays. Uses fonts on the calling thread (see MathFonts).
struct MathLayoutOptions {
    MathStyleLevel style = MathStyleLevel::Text;
    qreal pixelSize = 16; // the size of 1em in text style
    QColor color = Qt::black;
};

MathBox layoutMath(const MathList& list, const MathLayoutOptions& options, MathFonts& fonts);

} // namespace zn
