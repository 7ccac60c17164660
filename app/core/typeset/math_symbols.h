#pragma once
#include "core/typeset/math_atom.h"
#include "core/typeset/math_face.h"

#include <QStringView>
#include <optional>

namespace zn {

// Lookup tables from TeX command names and source characters to what the layout draws.
// All tables are built once, read-only afterwards, and safe to read from any thread.

struct MathSymbol {
    char32_t code = 0;
    AtomClass cls = AtomClass::Ord;
    MathFace face = MathFace::Main; // the face the symbol lives in when no font is chosen
};

// A command that stands for one symbol (\alpha, \leq, \sum, ...), name without backslash.
const MathSymbol* findMathSymbol(QStringView name);
// A character typed directly in math: its class and face (letters italic, '-' as minus).
MathSymbol mathCharSymbol(char32_t c);
// Large operators drawn from the Size fonts (\sum, \int, ...), by code point.
bool isLargeOperator(char32_t code);
// Integrals keep their scripts beside them unless \limits asks otherwise.
bool isIntegral(char32_t code);

// Named operators (\sin, \lim, ...): whether their scripts go above and below in display.
std::optional<bool> findNamedOperator(QStringView name);

struct MathAccent {
    char32_t code = 0;
    bool wide = false;  // stretches over the whole base (\widehat, \overrightarrow)
};
const MathAccent* findMathAccent(QStringView name);

// A delimiter after \left, \right, \middle or \big: a command name (with backslash) or a
// single character. 0 stands for the empty delimiter ".". Nullopt: not a delimiter.
std::optional<char32_t> findDelimiter(QStringView token);

// Explicit spaces (\, \quad ...) in em.
std::optional<qreal> findMathSpace(QStringView name);

} // namespace zn
