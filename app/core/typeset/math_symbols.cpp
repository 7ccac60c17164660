#include "core/typeset/math_symbols.h"

#include <QHash>

namespace zn {

namespace {

using C = AtomClass;
using F = MathFace;

struct SymbolEntry {
    const char* name;
    char32_t code;
    AtomClass cls;
    MathFace face;
};

// Code points as the KaTeX fonts map them.
const SymbolEntry kSymbols[] = {
    // Lower-case Greek: italic letters.
    {"alpha", 0x3B1, C::Ord, F::MathItalic}, {"beta", 0x3B2, C::Ord, F::MathItalic},
    {"gamma", 0x3B3, C::Ord, F::MathItalic}, {"delta", 0x3B4, C::Ord, F::MathItalic},
    {"epsilon", 0x3F5, C::Ord, F::MathItalic}, {"varepsilon", 0x3B5, C::Ord, F::MathItalic},
    {"zeta", 0x3B6, C::Ord, F::MathItalic}, {"eta", 0x3B7, C::Ord, F::MathItalic},
    {"theta", 0x3B8, C::Ord, F::MathItalic}, {"vartheta", 0x3D1, C::Ord, F::MathItalic},
    {"iota", 0x3B9, C::Ord, F::MathItalic}, {"kappa", 0x3BA, C::Ord, F::MathItalic},
    {"lambda", 0x3BB, C::Ord, F::MathItalic}, {"mu", 0x3BC, C::Ord, F::MathItalic},
    {"nu", 0x3BD, C::Ord, F::MathItalic}, {"xi", 0x3BE, C::Ord, F::MathItalic},
    {"omicron", 0x3BF, C::Ord, F::MathItalic}, {"pi", 0x3C0, C::Ord, F::MathItalic},
    {"varpi", 0x3D6, C::Ord, F::MathItalic}, {"rho", 0x3C1, C::Ord, F::MathItalic},
    {"varrho", 0x3F1, C::Ord, F::MathItalic}, {"sigma", 0x3C3, C::Ord, F::MathItalic},
    {"varsigma", 0x3C2, C::Ord, F::MathItalic}, {"tau", 0x3C4, C::Ord, F::MathItalic},
    {"upsilon", 0x3C5, C::Ord, F::MathItalic}, {"phi", 0x3D5, C::Ord, F::MathItalic},
    {"varphi", 0x3C6, C::Ord, F::MathItalic}, {"chi", 0x3C7, C::Ord, F::MathItalic},
    {"psi", 0x3C8, C::Ord, F::MathItalic}, {"omega", 0x3C9, C::Ord, F::MathItalic},
    // Upper-case Greek: upright.
    {"Gamma", 0x393, C::Ord, F::Main}, {"Delta", 0x394, C::Ord, F::Main},
    {"Theta", 0x398, C::Ord, F::Main}, {"Lambda", 0x39B, C::Ord, F::Main},
    {"Xi", 0x39E, C::Ord, F::Main}, {"Pi", 0x3A0, C::Ord, F::Main},
    {"Sigma", 0x3A3, C::Ord, F::Main}, {"Upsilon", 0x3A5, C::Ord, F::Main},
    {"Phi", 0x3A6, C::Ord, F::Main}, {"Psi", 0x3A8, C::Ord, F::Main},
    {"Omega", 0x3A9, C::Ord, F::Main},
    // Ordinary symbols.
    {"infty", 0x221E, C::Ord, F::Main}, {"partial", 0x2202, C::Ord, F::Main},
    {"nabla", 0x2207, C::Ord, F::Main}, {"forall", 0x2200, C::Ord, F::Main},
    {"exists", 0x2203, C::Ord, F::Main}, {"nexists", 0x2204, C::Ord, F::Ams},
    {"emptyset", 0x2205, C::Ord, F::Main}, {"varnothing", 0x2205, C::Ord, F::Ams},
    {"neg", 0xAC, C::Ord, F::Main}, {"lnot", 0xAC, C::Ord, F::Main},
    {"angle", 0x2220, C::Ord, F::Main}, {"triangle", 0x25B3, C::Ord, F::Main},
    {"hbar", 0x210F, C::Ord, F::Main}, {"ell", 0x2113, C::Ord, F::Main},
    {"wp", 0x2118, C::Ord, F::Main}, {"Re", 0x211C, C::Ord, F::Main},
    {"Im", 0x2111, C::Ord, F::Main}, {"aleph", 0x2135, C::Ord, F::Main},
    {"beth", 0x2136, C::Ord, F::Ams}, {"mho", 0x2127, C::Ord, F::Ams},
    {"prime", 0x2032, C::Ord, F::Main}, {"top", 0x22A4, C::Ord, F::Main},
    {"bot", 0x22A5, C::Ord, F::Main}, {"flat", 0x266D, C::Ord, F::Main},
    {"natural", 0x266E, C::Ord, F::Main}, {"sharp", 0x266F, C::Ord, F::Main},
    {"clubsuit", 0x2663, C::Ord, F::Main}, {"diamondsuit", 0x2662, C::Ord, F::Main},
    {"heartsuit", 0x2661, C::Ord, F::Main}, {"spadesuit", 0x2660, C::Ord, F::Main},
    {"surd", 0x221A, C::Ord, F::Main}, {"checkmark", 0x2713, C::Ord, F::Ams},
    {"complement", 0x2201, C::Ord, F::Ams}, {"square", 0x25A1, C::Ord, F::Ams},
    {"Box", 0x25A1, C::Ord, F::Ams}, {"blacksquare", 0x25A0, C::Ord, F::Ams},
    {"backslash", 0x5C, C::Ord, F::Main}, {"vert", 0x2223, C::Ord, F::Main},
    {"Vert", 0x2225, C::Ord, F::Main}, {"|", 0x2225, C::Ord, F::Main},
    {"#", 0x23, C::Ord, F::Main}, {"$", 0x24, C::Ord, F::Main}, {"%", 0x25, C::Ord, F::Main},
    {"&", 0x26, C::Ord, F::Main}, {"_", 0x5F, C::Ord, F::Main},
    {"dots", 0x2026, C::Inner, F::Main}, {"ldots", 0x2026, C::Inner, F::Main},
    {"cdots", 0x22EF, C::Inner, F::Main}, {"vdots", 0x22EE, C::Ord, F::Main},
    {"ddots", 0x22F1, C::Inner, F::Main}, {"dotsc", 0x2026, C::Inner, F::Main},
    {"dotsb", 0x22EF, C::Inner, F::Main},
    // Delimiters as plain symbols.
    {"{", '{', C::Open, F::Main}, {"}", '}', C::Close, F::Main},
    {"lbrace", '{', C::Open, F::Main}, {"rbrace", '}', C::Close, F::Main},
    {"lbrack", '[', C::Open, F::Main}, {"rbrack", ']', C::Close, F::Main},
    {"langle", 0x27E8, C::Open, F::Main}, {"rangle", 0x27E9, C::Close, F::Main},
    {"lfloor", 0x230A, C::Open, F::Main}, {"rfloor", 0x230B, C::Close, F::Main},
    {"lceil", 0x2308, C::Open, F::Main}, {"rceil", 0x2309, C::Close, F::Main},
    {"lvert", 0x2223, C::Open, F::Main}, {"rvert", 0x2223, C::Close, F::Main},
    {"lVert", 0x2225, C::Open, F::Main}, {"rVert", 0x2225, C::Close, F::Main},
    {"lt", '<', C::Rel, F::Main}, {"gt", '>', C::Rel, F::Main},
    // Punctuation.
    {"colon", ':', C::Punct, F::Main}, {"ldotp", '.', C::Punct, F::Main},
    {"cdotp", 0x22C5, C::Punct, F::Main},
    // Binary operators.
    {"pm", 0xB1, C::Bin, F::Main}, {"mp", 0x2213, C::Bin, F::Main},
    {"times", 0xD7, C::Bin, F::Main}, {"div", 0xF7, C::Bin, F::Main},
    {"cdot", 0x22C5, C::Bin, F::Main}, {"ast", 0x2217, C::Bin, F::Main},
    {"star", 0x22C6, C::Bin, F::Main}, {"circ", 0x2218, C::Bin, F::Main},
    {"bullet", 0x2219, C::Bin, F::Main}, {"oplus", 0x2295, C::Bin, F::Main},
    {"ominus", 0x2296, C::Bin, F::Main}, {"otimes", 0x2297, C::Bin, F::Main},
    {"oslash", 0x2298, C::Bin, F::Main}, {"odot", 0x2299, C::Bin, F::Main},
    {"cup", 0x222A, C::Bin, F::Main}, {"cap", 0x2229, C::Bin, F::Main},
    {"sqcup", 0x2294, C::Bin, F::Main}, {"sqcap", 0x2293, C::Bin, F::Main},
    {"vee", 0x2228, C::Bin, F::Main}, {"lor", 0x2228, C::Bin, F::Main},
    {"wedge", 0x2227, C::Bin, F::Main}, {"land", 0x2227, C::Bin, F::Main},
    {"setminus", 0x2216, C::Bin, F::Main}, {"wr", 0x2240, C::Bin, F::Main},
    {"diamond", 0x22C4, C::Bin, F::Main}, {"uplus", 0x228E, C::Bin, F::Main},
    {"amalg", 0x2A3F, C::Bin, F::Main}, {"dagger", 0x2020, C::Bin, F::Main},
    {"ddagger", 0x2021, C::Bin, F::Main}, {"bigtriangleup", 0x25B3, C::Bin, F::Main},
    {"bigtriangledown", 0x25BD, C::Bin, F::Main}, {"triangleleft", 0x25C3, C::Bin, F::Main},
    {"triangleright", 0x25B9, C::Bin, F::Main}, {"lhd", 0x22B2, C::Bin, F::Ams},
    {"rhd", 0x22B3, C::Bin, F::Ams},
    // Relations.
    {"leq", 0x2264, C::Rel, F::Main}, {"le", 0x2264, C::Rel, F::Main},
    {"geq", 0x2265, C::Rel, F::Main}, {"ge", 0x2265, C::Rel, F::Main},
    {"equiv", 0x2261, C::Rel, F::Main}, {"approx", 0x2248, C::Rel, F::Main},
    {"sim", 0x223C, C::Rel, F::Main}, {"simeq", 0x2243, C::Rel, F::Main},
    {"cong", 0x2245, C::Rel, F::Main}, {"propto", 0x221D, C::Rel, F::Main},
    {"ll", 0x226A, C::Rel, F::Main}, {"gg", 0x226B, C::Rel, F::Main},
    {"subset", 0x2282, C::Rel, F::Main}, {"supset", 0x2283, C::Rel, F::Main},
    {"subseteq", 0x2286, C::Rel, F::Main}, {"supseteq", 0x2287, C::Rel, F::Main},
    {"in", 0x2208, C::Rel, F::Main}, {"ni", 0x220B, C::Rel, F::Main},
    {"mid", 0x2223, C::Rel, F::Main}, {"parallel", 0x2225, C::Rel, F::Main},
    {"perp", 0x22A5, C::Rel, F::Main}, {"vdash", 0x22A2, C::Rel, F::Main},
    {"dashv", 0x22A3, C::Rel, F::Main}, {"models", 0x22A8, C::Rel, F::Main},
    {"prec", 0x227A, C::Rel, F::Main}, {"succ", 0x227B, C::Rel, F::Main},
    {"preceq", 0x2AAF, C::Rel, F::Main}, {"succeq", 0x2AB0, C::Rel, F::Main},
    {"sqsubseteq", 0x2291, C::Rel, F::Main}, {"sqsupseteq", 0x2292, C::Rel, F::Main},
    {"doteq", 0x2250, C::Rel, F::Main}, {"asymp", 0x224D, C::Rel, F::Main},
    {"bowtie", 0x22C8, C::Rel, F::Main}, {"smile", 0x2323, C::Rel, F::Main},
    {"frown", 0x2322, C::Rel, F::Main}, {"leqslant", 0x2A7D, C::Rel, F::Ams},
    {"geqslant", 0x2A7E, C::Rel, F::Ams}, {"lesssim", 0x2272, C::Rel, F::Ams},
    {"gtrsim", 0x2273, C::Rel, F::Ams}, {"nleq", 0x2270, C::Rel, F::Ams},
    {"ngeq", 0x2271, C::Rel, F::Ams}, {"subsetneq", 0x228A, C::Rel, F::Ams},
    {"supsetneq", 0x228B, C::Rel, F::Ams}, {"nsubseteq", 0x2288, C::Rel, F::Ams},
    {"approxeq", 0x224A, C::Rel, F::Ams}, {"triangleq", 0x225C, C::Rel, F::Ams},
    {"therefore", 0x2234, C::Rel, F::Ams}, {"because", 0x2235, C::Rel, F::Ams},
    {"varpropto", 0x221D, C::Rel, F::Ams},
    // Arrows.
    {"to", 0x2192, C::Rel, F::Main}, {"rightarrow", 0x2192, C::Rel, F::Main},
    {"gets", 0x2190, C::Rel, F::Main}, {"leftarrow", 0x2190, C::Rel, F::Main},
    {"leftrightarrow", 0x2194, C::Rel, F::Main}, {"Rightarrow", 0x21D2, C::Rel, F::Main},
    {"Leftarrow", 0x21D0, C::Rel, F::Main}, {"Leftrightarrow", 0x21D4, C::Rel, F::Main},
    {"implies", 0x27F9, C::Rel, F::Main}, {"impliedby", 0x27F8, C::Rel, F::Main},
    {"iff", 0x27FA, C::Rel, F::Main}, {"mapsto", 0x21A6, C::Rel, F::Main},
    {"longrightarrow", 0x27F6, C::Rel, F::Main}, {"longleftarrow", 0x27F5, C::Rel, F::Main},
    {"longleftrightarrow", 0x27F7, C::Rel, F::Main},
    {"Longrightarrow", 0x27F9, C::Rel, F::Main}, {"Longleftarrow", 0x27F8, C::Rel, F::Main},
    {"Longleftrightarrow", 0x27FA, C::Rel, F::Main}, {"longmapsto", 0x27FC, C::Rel, F::Main},
    {"uparrow", 0x2191, C::Rel, F::Main}, {"downarrow", 0x2193, C::Rel, F::Main},
    {"updownarrow", 0x2195, C::Rel, F::Main}, {"Uparrow", 0x21D1, C::Rel, F::Main},
    {"Downarrow", 0x21D3, C::Rel, F::Main}, {"nearrow", 0x2197, C::Rel, F::Main},
    {"searrow", 0x2198, C::Rel, F::Main}, {"swarrow", 0x2199, C::Rel, F::Main},
    {"nwarrow", 0x2196, C::Rel, F::Main}, {"hookrightarrow", 0x21AA, C::Rel, F::Main},
    {"hookleftarrow", 0x21A9, C::Rel, F::Main}, {"rightharpoonup", 0x21C0, C::Rel, F::Main},
    {"leftharpoonup", 0x21BC, C::Rel, F::Main}, {"rightleftharpoons", 0x21CC, C::Rel, F::Main},
    {"twoheadrightarrow", 0x21A0, C::Rel, F::Ams}, {"leftrightarrows", 0x21C6, C::Rel, F::Ams},
    {"rightleftarrows", 0x21C4, C::Rel, F::Ams}, {"nrightarrow", 0x219B, C::Rel, F::Ams},
    {"nleftarrow", 0x219A, C::Rel, F::Ams},
    // Large operators.
    {"sum", 0x2211, C::Op, F::Size1}, {"prod", 0x220F, C::Op, F::Size1},
    {"coprod", 0x2210, C::Op, F::Size1}, {"int", 0x222B, C::Op, F::Size1},
    {"iint", 0x222C, C::Op, F::Size1}, {"iiint", 0x222D, C::Op, F::Size1},
    {"oint", 0x222E, C::Op, F::Size1}, {"bigcup", 0x22C3, C::Op, F::Size1},
    {"bigcap", 0x22C2, C::Op, F::Size1}, {"bigvee", 0x22C1, C::Op, F::Size1},
    {"bigwedge", 0x22C0, C::Op, F::Size1}, {"bigoplus", 0x2A01, C::Op, F::Size1},
    {"bigotimes", 0x2A02, C::Op, F::Size1}, {"bigodot", 0x2A00, C::Op, F::Size1},
    {"biguplus", 0x2A04, C::Op, F::Size1}, {"bigsqcup", 0x2A06, C::Op, F::Size1},
};

struct NamedOp {
    const char* name;
    bool limits;
};
const NamedOp kNamedOps[] = {
    {"arcsin", false}, {"arccos", false}, {"arctan", false}, {"arg", false}, {"cos", false},
    {"cosh", false}, {"cot", false}, {"coth", false}, {"csc", false}, {"deg", false},
    {"dim", false}, {"exp", false}, {"hom", false}, {"ker", false}, {"lg", false},
    {"ln", false}, {"log", false}, {"sec", false}, {"sin", false}, {"sinh", false},
    {"tan", false}, {"tanh", false}, {"det", true}, {"gcd", true}, {"inf", true},
    {"lim", true}, {"liminf", true}, {"limsup", true}, {"max", true}, {"min", true},
    {"Pr", true}, {"sup", true},
};

struct AccentEntry {
    const char* name;
    MathAccent accent;
};
const AccentEntry kAccents[] = {
    {"hat", {0x2C6, false}}, {"check", {0x2C7, false}}, {"tilde", {0x2DC, false}},
    {"acute", {0x2CA, false}}, {"grave", {0x2CB, false}}, {"dot", {0x2D9, false}},
    {"ddot", {0xA8, false}}, {"breve", {0x2D8, false}}, {"bar", {0x2C9, false}},
    {"vec", {0x20D7, false}}, {"mathring", {0x2DA, false}},
    {"widehat", {0x2C6, true}}, {"widetilde", {0x2DC, true}}, {"widecheck", {0x2C7, true}},
    {"overrightarrow", {0x2192, true}}, {"overleftarrow", {0x2190, true}},
    {"overleftrightarrow", {0x2194, true}},
};

struct DelimEntry {
    const char* name;
    char32_t code;
};
const DelimEntry kDelims[] = {
    {"(", '('}, {")", ')'}, {"[", '['}, {"]", ']'}, {"<", 0x27E8}, {">", 0x27E9},
    {"/", '/'}, {"|", 0x2223}, {".", 0}, {"\\{", '{'}, {"\\}", '}'}, {"\\lbrace", '{'},
    {"\\rbrace", '}'}, {"\\lbrack", '['}, {"\\rbrack", ']'}, {"\\langle", 0x27E8},
    {"\\rangle", 0x27E9}, {"\\lt", 0x27E8}, {"\\gt", 0x27E9}, {"\\lfloor", 0x230A},
    {"\\rfloor", 0x230B}, {"\\lceil", 0x2308}, {"\\rceil", 0x2309}, {"\\vert", 0x2223},
    {"\\lvert", 0x2223}, {"\\rvert", 0x2223}, {"\\|", 0x2225}, {"\\Vert", 0x2225},
    {"\\lVert", 0x2225}, {"\\rVert", 0x2225}, {"\\uparrow", 0x2191}, {"\\downarrow", 0x2193},
    {"\\updownarrow", 0x2195}, {"\\Uparrow", 0x21D1}, {"\\Downarrow", 0x21D3},
    {"\\backslash", '\\'},
};

struct SpaceEntry {
    const char* name;
    qreal em;
};
const SpaceEntry kSpaces[] = {
    {",", 3.0 / 18}, {"thinspace", 3.0 / 18}, {":", 4.0 / 18}, {">", 4.0 / 18},
    {"medspace", 4.0 / 18}, {";", 5.0 / 18}, {"thickspace", 5.0 / 18}, {"!", -3.0 / 18},
    {"negthinspace", -3.0 / 18}, {"negmedspace", -4.0 / 18}, {"negthickspace", -5.0 / 18},
    {"quad", 1.0}, {"qquad", 2.0}, {"enspace", 0.5}, {" ", 0.25}, {"space", 0.25},
    {"nobreakspace", 0.25},
};

template <typename T, typename SymbolEntry, std::size_t N, typename Value>
QHash<QString, T> buildTable(const SymbolEntry (&entries)[N], Value value)
{
    QHash<QString, T> table;
    table.reserve(int(N));
    for (const SymbolEntry& e : entries)
        table.insert(QString::fromLatin1(e.name), value(e));
    return table;
}

} // namespace

const MathSymbol* findMathSymbol(QStringView name)
{
    static const QHash<QString, MathSymbol> table = buildTable<MathSymbol>(
        kSymbols, [](const SymbolEntry& e) { return MathSymbol{e.code, e.cls, e.face}; });
    auto it = table.constFind(name.toString());
    return it == table.constEnd() ? nullptr : &it.value();
}

MathSymbol mathCharSymbol(char32_t c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return {c, C::Ord, F::MathItalic};
    if (c >= 0x3B1 && c <= 0x3C9)
        return {c, C::Ord, F::MathItalic};
    switch (c) {
    case '+': return {c, C::Bin, F::Main};
    case '-': return {0x2212, C::Bin, F::Main};
    case '*': return {0x2217, C::Bin, F::Main};
    case '=': case '<': case '>': case ':': return {c, C::Rel, F::Main};
    case '(': case '[': return {c, C::Open, F::Main};
    case ')': case ']': case '!': case '?': return {c, C::Close, F::Main};
    case ',': case ';': return {c, C::Punct, F::Main};
    case '|': return {0x2223, C::Ord, F::Main};
    case 0x2264: case 0x2265: case 0x2192: case 0x2190: case 0x2208: case 0x2248:
    case 0x2261: return {c, C::Rel, F::Main};
    case 0xB1: case 0xD7: case 0xF7: case 0x22C5: case 0x2212: return {c, C::Bin, F::Main};
    default: return {c, C::Ord, F::Main};
    }
}

bool isLargeOperator(char32_t code)
{
    return (code >= 0x220F && code <= 0x2211) || (code >= 0x222B && code <= 0x222E)
        || (code >= 0x22C0 && code <= 0x22C3) || (code >= 0x2A00 && code <= 0x2A06);
}

bool isIntegral(char32_t code) { return code >= 0x222B && code <= 0x222E; }

std::optional<bool> findNamedOperator(QStringView name)
{
    static const QHash<QString, bool> table =
        buildTable<bool>(kNamedOps, [](const NamedOp& e) { return e.limits; });
    auto it = table.constFind(name.toString());
    if (it == table.constEnd())
        return std::nullopt;
    return it.value();
}

const MathAccent* findMathAccent(QStringView name)
{
    static const QHash<QString, MathAccent> table =
        buildTable<MathAccent>(kAccents, [](const AccentEntry& e) { return e.accent; });
    auto it = table.constFind(name.toString());
    return it == table.constEnd() ? nullptr : &it.value();
}

std::optional<char32_t> findDelimiter(QStringView token)
{
    static const QHash<QString, char32_t> table =
        buildTable<char32_t>(kDelims, [](const DelimEntry& e) { return e.code; });
    auto it = table.constFind(token.toString());
    if (it == table.constEnd())
        return std::nullopt;
    return it.value();
}

std::optional<qreal> findMathSpace(QStringView name)
{
    static const QHash<QString, qreal> table =
        buildTable<qreal>(kSpaces, [](const SpaceEntry& e) { return e.em; });
    auto it = table.constFind(name.toString());
    if (it == table.constEnd())
        return std::nullopt;
    return it.value();
}

} // namespace zn
