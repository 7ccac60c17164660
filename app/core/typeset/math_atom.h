#pragma once
#include "core/typeset/math_face.h"

#include <QString>
#include <vector>

namespace zn {

// The tree the math parser builds and the layout reads. A formula is a MathList (a
// sequence of nodes); nodes own their sub-lists by value. Every node remembers the UTF-16
// offset of the source text it came from, for error messages and hit testing.

// TeX's atom classes: they decide the spacing between neighbours.
enum class AtomClass : quint8 { Ord, Op, Bin, Rel, Open, Close, Punct, Inner };

// How a symbol or a group of letters is drawn. Default: letters italic, the rest upright.
enum class MathVariant : quint8 {
    Default, Roman, Bold, Italic, BoldSymbol, DoubleStruck, Calligraphic, Fraktur, Script,
    SansSerif, Typewriter, Text
};

// Display is \displaystyle, Text \textstyle, Script and ScriptScript the nested script sizes.
enum class MathStyleLevel : quint8 { Display, Text, Script, ScriptScript };

struct MathNode;
using MathList = std::vector<MathNode>;

enum class MathNodeKind : quint8 {
    Symbol,     // one character: code, cls, variant
    Group,      // a braced list: a (keeps its own class Ord)
    Frac,       // a over b; hasBar false for \binom-like; code/code2 = enclosing delimiters
    Sqrt,       // radicand a, optional index b
    Scripts,    // nucleus a (maybe empty), subscript b, superscript c; limits: -1 auto, 0, 1
    BigOp,      // a large operator symbol (code) or a named one (text); limits as above
    Accent,     // code over a; wide when the accent stretches (\widehat); under for below
    Line,       // \overline (under=false) or \underline (under=true) of a
    Brace,      // \overbrace / \underbrace of a, label in b
    Stack,      // \overset / \underset / \stackrel: a is the base, b the note; under flag
    LeftRight,  // \left code ... \right code2 around a (\middle nodes inside); 0 = "."
    Middle,     // \middle code
    BigDelim,   // \big..\Bigg: code at size (1-4), with class cls
    Space,      // horizontal space of amount em (mu already converted)
    StyleChange,// \displaystyle etc.: a laid out in style
    Color,      // a in colour text
    Array,      // rows of cells, columns, code/code2 delimiters
    Not,        // the slash of \not, overlapping what follows
    Text,       // literal text run (from \text), drawn upright without math spacing
};

struct MathColumn {
    char align = 'c';    // 'l', 'c' or 'r'
    int barsBefore = 0;  // vertical rules before this column
    qreal gapBefore = -1; // em before this column; -1 = the environment's default
};

struct MathNode {
    MathNodeKind kind = MathNodeKind::Symbol;
    AtomClass cls = AtomClass::Ord;
    MathVariant variant = MathVariant::Default;
    MathFace face = MathFace::Main; // Symbol: its face when no font command applies
    MathStyleLevel style = MathStyleLevel::Text; // StyleChange; Frac forced style via hasStyle
    bool hasStyle = false;  // Frac: \dfrac / \tfrac force the parts' style
    bool hasBar = true;     // Frac
    bool under = false;     // Accent, Line, Brace, Stack
    bool wide = false;      // Accent
    bool primeSup = false;  // Scripts: the superscript so far holds only primes
    bool displayLimits = true; // BigOp: scripts go above and below in display style
    qint8 limits = -1;      // Scripts / BigOp
    quint8 size = 0;        // BigDelim: 1..4
    char32_t code = 0;
    char32_t code2 = 0;
    int offset = 0;         // UTF-16 offset in the source
    qreal amount = 0;       // Space: em
    QString text;           // BigOp name, Text content, Color value
    MathList a, b, c;
    // Array only
    std::vector<std::vector<MathList>> rows;
    std::vector<MathColumn> columns; // empty: every column centred
    std::vector<int> hlinesBefore;   // per row (size rows+1): \hline count above each row
    std::vector<qreal> rowGaps;      // extra em after each row (\\[dim])
    int trailingBars = 0;            // vertical rules after the last column
    QString environment;
};

} // namespace zn
