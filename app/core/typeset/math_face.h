#pragma once
#include <QtGlobal>

namespace zn {

// The font faces formulas are drawn with: the KaTeX families that Debian ships in
// fonts-katex. Size1..Size4 hold the larger delimiters and operators.
enum class MathFace : quint8 {
    Main, MainBold, MainItalic, MainBoldItalic, MathItalic, MathBoldItalic, Ams,
    Caligraphic, Fraktur, Script, SansSerif, SansSerifBold, SansSerifItalic, Typewriter,
    Size1, Size2, Size3, Size4,
    Count
};

} // namespace zn
