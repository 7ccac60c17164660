#include "core/typeset/math_parser.h"

#include "core/typeset/math_symbols.h"

#include <QRegularExpression>

namespace zn {

namespace {

struct ParseFailure {
    MathParseError error;
};

// Where a list ends: the end of input, a closing brace, \right, the end of an array cell,
// the ']' of an optional argument, or the '$' that closes math inside \text.
enum class Stop { Eof, Brace, Right, Cell, Bracket, Dollar, Line };

struct Command {
    QString name; // without the backslash
    int start = 0;
    int end = 0;
};

struct FontCommand {
    const char* name;
    MathVariant variant;
};
const FontCommand kMathFonts[] = {
    {"mathrm", MathVariant::Roman}, {"mathbf", MathVariant::Bold},
    {"mathit", MathVariant::Italic}, {"mathbb", MathVariant::DoubleStruck},
    {"mathcal", MathVariant::Calligraphic}, {"mathfrak", MathVariant::Fraktur},
    {"mathscr", MathVariant::Script}, {"mathsf", MathVariant::SansSerif},
    {"mathtt", MathVariant::Typewriter}, {"boldsymbol", MathVariant::BoldSymbol},
    {"bm", MathVariant::BoldSymbol}, {"mathnormal", MathVariant::Default},
};
const FontCommand kTextFonts[] = {
    {"text", MathVariant::Text}, {"textrm", MathVariant::Text}, {"mbox", MathVariant::Text},
    {"textnormal", MathVariant::Text}, {"textbf", MathVariant::Bold},
    {"textit", MathVariant::Italic}, {"textsf", MathVariant::SansSerif},
    {"texttt", MathVariant::Typewriter},
};
const FontCommand kOldFonts[] = {
    {"rm", MathVariant::Roman}, {"bf", MathVariant::Bold}, {"it", MathVariant::Italic},
    {"cal", MathVariant::Calligraphic}, {"sf", MathVariant::SansSerif},
    {"tt", MathVariant::Typewriter},
};

template <std::size_t N>
std::optional<MathVariant> findFont(const FontCommand (&table)[N], const QString& name)
{
    for (const FontCommand& f : table)
        if (name == QLatin1String(f.name))
            return f.variant;
    return std::nullopt;
}

std::optional<AtomClass> findClassCommand(const QString& name)
{
    static const std::pair<const char*, AtomClass> table[] = {
        {"mathord", AtomClass::Ord}, {"mathbin", AtomClass::Bin}, {"mathrel", AtomClass::Rel},
        {"mathopen", AtomClass::Open}, {"mathclose", AtomClass::Close},
        {"mathpunct", AtomClass::Punct}, {"mathinner", AtomClass::Inner},
    };
    for (const auto& [n, cls] : table)
        if (name == QLatin1String(n))
            return cls;
    return std::nullopt;
}

bool knownEnvironment(const QString& name)
{
    static const char* names[] = {
        "matrix", "pmatrix", "bmatrix", "Bmatrix", "vmatrix", "Vmatrix", "smallmatrix",
        "aligned", "align", "align*", "split", "gathered", "gather", "gather*", "cases",
        "dcases", "rcases", "array", "darray",
    };
    for (const char* n : names)
        if (name == QLatin1String(n))
            return true;
    return false;
}

MathNode symbolNode(char32_t code, AtomClass cls, int offset, MathVariant variant,
                    MathFace face = MathFace::Main)
{
    MathNode n;
    n.face = face;
    n.kind = MathNodeKind::Symbol;
    n.code = code;
    n.cls = cls;
    n.offset = offset;
    n.variant = variant;
    return n;
}

MathNode spaceNode(qreal em, int offset)
{
    MathNode n;
    n.kind = MathNodeKind::Space;
    n.amount = em;
    n.offset = offset;
    return n;
}

MathNode groupNode(MathList list, int offset, AtomClass cls = AtomClass::Ord)
{
    MathNode n;
    n.kind = MathNodeKind::Group;
    n.a = std::move(list);
    n.offset = offset;
    n.cls = cls;
    return n;
}

MathList romanWord(QStringView word, int offset)
{
    MathList list;
    for (QChar c : word)
        list.push_back(symbolNode(c.unicode(), AtomClass::Ord, offset, MathVariant::Roman));
    return list;
}

class Parser {
public:
    explicit Parser(const QString& source) : _s(source) {}

    // The whole formula; a row break at the top level stacks lines, centred.
    MathList parseAll()
    {
        std::vector<MathList> lines;
        for (;;) {
            lines.push_back(parseList(Stop::Line, 0));
            if (atEnd())
                break;
            _pos = peekCommand().end;
        }
        if (lines.size() == 1)
            return std::move(lines.front());
        MathNode node;
        node.kind = MathNodeKind::Array;
        node.environment = QStringLiteral("lines");
        for (MathList& line : lines) {
            std::vector<MathList> row;
            row.push_back(std::move(line));
            node.rows.push_back(std::move(row));
            node.rowGaps.push_back(0);
            node.hlinesBefore.push_back(0);
        }
        MathList out;
        out.push_back(std::move(node));
        return out;
    }

private:
    // Past this depth of groups and arguments a formula is refused rather than risking the
    // stack: real formulas stay far below it, crafted ones can nest without end.
    static constexpr int kMaxDepth = 120;
    // Largest explicit space or row gap, in em: keeps pictures of a formula a sane size.
    static constexpr qreal kMaxDimension = 100;

    const QString& _s;
    int _depth = 0;
    int _pos = 0;
    int _leftDepth = 0;
    MathVariant _variant = MathVariant::Default;

    [[noreturn]] void fail(const QString& message, int offset)
    {
        throw ParseFailure{MathParseError{message, offset}};
    }

    bool atEnd() const { return _pos >= _s.size(); }

    void skipSpaces()
    {
        while (_pos < _s.size()) {
            const QChar c = _s.at(_pos);
            if (c.isSpace()) {
                ++_pos;
            } else if (c == QLatin1Char('%')) {
                while (_pos < _s.size() && _s.at(_pos) != QLatin1Char('\n'))
                    ++_pos;
            } else {
                break;
            }
        }
    }

    // The command at the current position (which holds a backslash), not consumed.
    Command peekCommand() const
    {
        Command cmd;
        cmd.start = _pos;
        int i = _pos + 1;
        if (i >= _s.size()) {
            cmd.end = i;
            return cmd;
        }
        if (_s.at(i).isLetter() && _s.at(i).unicode() < 128) {
            while (i < _s.size() && _s.at(i).unicode() < 128 && _s.at(i).isLetter())
                ++i;
        } else {
            ++i;
        }
        cmd.name = _s.mid(_pos + 1, i - _pos - 1);
        cmd.end = i;
        return cmd;
    }

    bool atCommand(const char* name) const
    {
        if (atEnd() || _s.at(_pos) != QLatin1Char('\\'))
            return false;
        return peekCommand().name == QLatin1String(name);
    }

    char32_t readCodePoint()
    {
        const QChar c = _s.at(_pos++);
        if (c.isHighSurrogate() && _pos < _s.size() && _s.at(_pos).isLowSurrogate())
            return QChar::surrogateToUcs4(c, _s.at(_pos++));
        return c.unicode();
    }

    struct DepthGuard {
        Parser& parser;
        DepthGuard(Parser& p, int offset) : parser(p)
        {
            if (++parser._depth > kMaxDepth)
                parser.fail(QStringLiteral("Formula nested too deeply"), offset);
        }
        ~DepthGuard() { --parser._depth; }
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;
    };

    MathList parseList(Stop stop, int openOffset)
    {
        const DepthGuard guard(*this, _pos);
        const MathVariant savedVariant = _variant;
        MathList list;
        std::optional<MathNode> infix; // \over and friends: numerator gathered so far
        for (;;) {
            skipSpaces();
            if (atEnd()) {
                switch (stop) {
                case Stop::Eof:
                case Stop::Line: break;
                case Stop::Brace: fail(QStringLiteral("Missing '}' for this '{'"), openOffset);
                case Stop::Right: fail(QStringLiteral("Missing \\right for this \\left"), openOffset);
                case Stop::Cell: fail(QStringLiteral("Missing \\end for this \\begin"), openOffset);
                case Stop::Bracket: fail(QStringLiteral("Missing ']'"), openOffset);
                case Stop::Dollar: fail(QStringLiteral("Missing closing '$'"), openOffset);
                }
                break;
            }
            const QChar ch = _s.at(_pos);
            if (ch == QLatin1Char('}')) {
                if (stop == Stop::Brace)
                    break;
                fail(QStringLiteral("Unexpected '}'"), _pos);
            }
            if (ch == QLatin1Char(']') && stop == Stop::Bracket)
                break;
            if (ch == QLatin1Char('$') && stop == Stop::Dollar)
                break;
            if (ch == QLatin1Char('&')) {
                if (stop == Stop::Cell)
                    break;
                fail(QStringLiteral("'&' outside an environment"), _pos);
            }
            if (ch == QLatin1Char('^') || ch == QLatin1Char('_')) {
                parseScript(list);
                continue;
            }
            if (ch == QLatin1Char('\'')) {
                parsePrimes(list);
                continue;
            }
            if (ch == QLatin1Char('\\')) {
                const Command cmd = peekCommand();
                const QString& n = cmd.name;
                if (n == QLatin1String("\\") || n == QLatin1String("cr") || n == QLatin1String("end")) {
                    if (stop == Stop::Cell || (stop == Stop::Line && n != QLatin1String("end")))
                        break;
                    fail(n == QLatin1String("end") ? QStringLiteral("\\end without \\begin")
                                                   : QStringLiteral("Row break outside an environment"),
                         cmd.start);
                }
                if (n == QLatin1String("right")) {
                    if (stop == Stop::Right)
                        break;
                    fail(QStringLiteral("\\right without matching \\left"), cmd.start);
                }
                if (n == QLatin1String("over") || n == QLatin1String("choose") || n == QLatin1String("atop")) {
                    _pos = cmd.end;
                    if (infix)
                        fail(QStringLiteral("Only one \\over, \\choose or \\atop per group"), cmd.start);
                    MathNode frac;
                    frac.kind = MathNodeKind::Frac;
                    frac.offset = cmd.start;
                    frac.hasBar = n == QLatin1String("over");
                    if (n == QLatin1String("choose")) {
                        frac.code = '(';
                        frac.code2 = ')';
                    }
                    frac.a = std::move(list);
                    list.clear();
                    infix = std::move(frac);
                    continue;
                }
                if (n == QLatin1String("limits") || n == QLatin1String("nolimits")) {
                    _pos = cmd.end;
                    applyLimits(list, n == QLatin1String("limits"), cmd.start);
                    continue;
                }
                if (auto font = findFont(kOldFonts, n)) {
                    _pos = cmd.end;
                    _variant = *font;
                    continue;
                }
                if (n == QLatin1String("color")) {
                    _pos = cmd.end;
                    MathNode node;
                    node.kind = MathNodeKind::Color;
                    node.offset = cmd.start;
                    node.text = readColor(cmd);
                    node.a = parseList(stop, openOffset);
                    list.push_back(std::move(node));
                    break;
                }
                if (auto style = styleCommand(n)) {
                    _pos = cmd.end;
                    MathNode node;
                    node.kind = MathNodeKind::StyleChange;
                    node.offset = cmd.start;
                    node.style = *style;
                    node.a = parseList(stop, openOffset);
                    list.push_back(std::move(node));
                    break;
                }
            }
            parseAtom(list);
        }
        _variant = savedVariant;
        if (infix) {
            infix->b = std::move(list);
            MathList single;
            single.push_back(std::move(*infix));
            return single;
        }
        return list;
    }

    static std::optional<MathStyleLevel> styleCommand(const QString& n)
    {
        if (n == QLatin1String("displaystyle")) return MathStyleLevel::Display;
        if (n == QLatin1String("textstyle")) return MathStyleLevel::Text;
        if (n == QLatin1String("scriptstyle")) return MathStyleLevel::Script;
        if (n == QLatin1String("scriptscriptstyle")) return MathStyleLevel::ScriptScript;
        return std::nullopt;
    }

    void applyLimits(MathList& list, bool limits, int offset)
    {
        MathNode* op = list.empty() ? nullptr : &list.back();
        if (op && op->kind == MathNodeKind::Scripts && op->a.size() == 1)
            op = &op->a.front();
        if (!op || op->kind != MathNodeKind::BigOp)
            fail(QStringLiteral("\\limits and \\nolimits must follow an operator"), offset);
        op->limits = limits ? 1 : 0;
    }

    // The Scripts node that a '^', '_' or prime attaches to: the last one if it is a
    // Scripts node, else a new one around the last atom (or around nothing).
    MathNode& scriptTarget(MathList& list, bool forceNew = false)
    {
        if (!forceNew && !list.empty() && list.back().kind == MathNodeKind::Scripts)
            return list.back();
        MathNode node;
        node.kind = MathNodeKind::Scripts;
        node.offset = _pos;
        if (!list.empty()) {
            node.offset = list.back().offset;
            node.a.push_back(std::move(list.back()));
            list.pop_back();
        }
        list.push_back(std::move(node));
        return list.back();
    }

    void parseScript(MathList& list)
    {
        const int opOffset = _pos;
        const bool sup = _s.at(_pos) == QLatin1Char('^');
        ++_pos;
        MathList arg = parseArgument(sup ? QStringLiteral("'^'") : QStringLiteral("'_'"), opOffset);
        MathNode& target = scriptTarget(list);
        if (sup) {
            if (!target.c.empty() && !target.primeSup)
                fail(QStringLiteral("Double superscript"), opOffset);
            target.primeSup = false;
            for (MathNode& n : arg)
                target.c.push_back(std::move(n));
        } else {
            if (!target.b.empty())
                fail(QStringLiteral("Double subscript"), opOffset);
            target.b = std::move(arg);
            if (target.b.empty())
                target.b.push_back(groupNode({}, opOffset));
        }
        if (sup && target.c.empty())
            target.c.push_back(groupNode({}, opOffset));
    }

    void parsePrimes(MathList& list)
    {
        const int offset = _pos;
        MathNode& target = scriptTarget(list);
        if (!target.c.empty())
            fail(QStringLiteral("Double superscript"), offset);
        while (!atEnd() && _s.at(_pos) == QLatin1Char('\'')) {
            target.c.push_back(symbolNode(0x2032, AtomClass::Ord, _pos, MathVariant::Roman));
            ++_pos;
        }
        target.primeSup = true;
    }

    bool atArgumentEnd() const
    {
        if (atEnd())
            return true;
        const QChar c = _s.at(_pos);
        if (c == QLatin1Char('}') || c == QLatin1Char('&') || c == QLatin1Char('^')
            || c == QLatin1Char('_') || c == QLatin1Char('\''))
            return true;
        if (c == QLatin1Char('\\')) {
            const QString n = peekCommand().name;
            return n == QLatin1String("right") || n == QLatin1String("end")
                || n == QLatin1String("\\") || n == QLatin1String("over")
                || n == QLatin1String("choose") || n == QLatin1String("atop")
                || n == QLatin1String("limits") || n == QLatin1String("nolimits")
                || n == QLatin1String("color") || styleCommand(n);
        }
        return false;
    }

    // A command argument: a braced group's contents or a single atom.
    MathList parseArgument(const QString& what, int offset)
    {
        skipSpaces();
        if (atArgumentEnd())
            fail(QStringLiteral("Missing argument for %1").arg(what), offset);
        if (_s.at(_pos) == QLatin1Char('{')) {
            const int open = _pos++;
            MathList list = parseList(Stop::Brace, open);
            ++_pos;
            return list;
        }
        MathList list;
        parseAtom(list);
        return list;
    }

    // The raw text of a braced argument (colour names, sizes, environment names).
    QString readRawGroup(const QString& what, int offset)
    {
        skipSpaces();
        if (atEnd() || _s.at(_pos) != QLatin1Char('{'))
            fail(QStringLiteral("Missing argument for %1").arg(what), offset);
        const int open = _pos;
        const int close = _s.indexOf(QLatin1Char('}'), open + 1);
        if (close < 0)
            fail(QStringLiteral("Missing '}' for this '{'"), open);
        _pos = close + 1;
        return _s.mid(open + 1, close - open - 1).trimmed();
    }

    QString readColor(const Command& cmd)
    {
        const int at = _pos;
        const QString color = readRawGroup(QStringLiteral("\\") + cmd.name, cmd.start);
        static const QRegularExpression valid(
            QStringLiteral("^(#[0-9a-fA-F]{3}|#?[0-9a-fA-F]{6}|[a-zA-Z]+)$"));
        if (!valid.match(color).hasMatch())
            fail(QStringLiteral("Invalid colour '%1'").arg(color), at);
        return color;
    }

    // A TeX dimension ("1em", "-3mu", "0.5 cm") in em.
    qreal parseDimension(const QString& text, int offset)
    {
        static const QRegularExpression re(
            QStringLiteral("^\\s*([-+]?)\\s*(\\d+\\.?\\d*|\\.\\d+)\\s*([a-z]{2})\\s*$"));
        const auto m = re.match(text);
        if (!m.hasMatch())
            fail(QStringLiteral("Invalid size '%1'").arg(text), offset);
        qreal value = m.captured(2).toDouble();
        if (m.captured(1) == QLatin1String("-"))
            value = -value;
        static const std::pair<const char*, qreal> units[] = {
            {"em", 1.0}, {"ex", 0.431}, {"mu", 1.0 / 18}, {"pt", 0.1}, {"mm", 0.28453},
            {"cm", 2.8453}, {"in", 7.227}, {"bp", 0.10037}, {"pc", 1.2}, {"dd", 0.107},
            {"cc", 1.284}, {"sp", 0.1 / 65536}, {"px", 0.10037},
        };
        for (const auto& [unit, factor] : units) {
            if (m.captured(3) != QLatin1String(unit))
                continue;
            if (std::abs(value * factor) > kMaxDimension)
                fail(QStringLiteral("Size '%1' too large").arg(text), offset);
            return value * factor;
        }
        fail(QStringLiteral("Invalid unit '%1'").arg(m.captured(3)), offset);
    }

    char32_t parseDelimiter(const QString& after, int offset)
    {
        skipSpaces();
        if (atEnd())
            fail(QStringLiteral("Missing delimiter after %1").arg(after), offset);
        const int start = _pos;
        QString token;
        if (_s.at(_pos) == QLatin1Char('\\')) {
            const Command cmd = peekCommand();
            token = _s.mid(cmd.start, cmd.end - cmd.start);
            _pos = cmd.end;
        } else {
            token = QString(_s.at(_pos));
            ++_pos;
        }
        const auto delim = findDelimiter(token);
        if (!delim)
            fail(QStringLiteral("'%1' is not a delimiter").arg(token), start);
        return *delim;
    }

    void parseAtom(MathList& list)
    {
        const int start = _pos;
        const DepthGuard guard(*this, start);
        const QChar ch = _s.at(_pos);
        if (ch == QLatin1Char('{')) {
            ++_pos;
            MathList inner = parseList(Stop::Brace, start);
            ++_pos;
            list.push_back(groupNode(std::move(inner), start));
            return;
        }
        if (ch == QLatin1Char('\\')) {
            parseCommand(list);
            return;
        }
        if (ch == QLatin1Char('~')) {
            ++_pos;
            list.push_back(spaceNode(0.25, start));
            return;
        }
        if (ch == QLatin1Char('#') || ch == QLatin1Char('$'))
            fail(QStringLiteral("Unexpected '%1'").arg(ch), start);
        const char32_t code = readCodePoint();
        const MathSymbol sym = mathCharSymbol(code);
        list.push_back(symbolNode(sym.code, sym.cls, start, _variant, sym.face));
    }

    void parseCommand(MathList& list)
    {
        const Command cmd = peekCommand();
        const QString& n = cmd.name;
        const QString shown = QStringLiteral("\\") + n;
        _pos = cmd.end;
        if (n.isEmpty())
            fail(QStringLiteral("Lone backslash at the end"), cmd.start);

        if (auto em = findMathSpace(n)) {
            list.push_back(spaceNode(*em, cmd.start));
            return;
        }
        if (const MathSymbol* sym = findMathSymbol(n)) {
            if (sym->cls == AtomClass::Op) {
                MathNode op;
                op.kind = MathNodeKind::BigOp;
                op.code = sym->code;
                op.cls = AtomClass::Op;
                op.offset = cmd.start;
                op.displayLimits = !isIntegral(sym->code);
                list.push_back(std::move(op));
            } else {
                list.push_back(symbolNode(sym->code, sym->cls, cmd.start, _variant, sym->face));
            }
            return;
        }
        if (auto limits = findNamedOperator(n)) {
            MathNode op;
            op.kind = MathNodeKind::BigOp;
            op.cls = AtomClass::Op;
            op.offset = cmd.start;
            op.text = n;
            op.displayLimits = *limits;
            op.a = romanWord(n, cmd.start);
            list.push_back(std::move(op));
            return;
        }
        if (const MathAccent* accent = findMathAccent(n)) {
            MathNode node;
            node.kind = MathNodeKind::Accent;
            node.offset = cmd.start;
            node.code = accent->code;
            node.wide = accent->wide;
            node.a = parseArgument(shown, cmd.start);
            list.push_back(std::move(node));
            return;
        }
        if (auto font = findFont(kMathFonts, n)) {
            const MathVariant saved = _variant;
            _variant = *font;
            MathList arg = parseArgument(shown, cmd.start);
            _variant = saved;
            list.push_back(groupNode(std::move(arg), cmd.start));
            return;
        }
        if (auto font = findFont(kTextFonts, n)) {
            list.push_back(groupNode(parseText(shown, cmd.start, *font), cmd.start));
            return;
        }
        if (auto cls = findClassCommand(n)) {
            list.push_back(groupNode(parseArgument(shown, cmd.start), cmd.start, *cls));
            return;
        }
        if (n == QLatin1String("frac") || n == QLatin1String("dfrac") || n == QLatin1String("tfrac")
            || n == QLatin1String("cfrac") || n == QLatin1String("binom")
            || n == QLatin1String("dbinom") || n == QLatin1String("tbinom")) {
            MathNode frac;
            frac.kind = MathNodeKind::Frac;
            frac.offset = cmd.start;
            frac.a = parseArgument(shown, cmd.start);
            frac.b = parseArgument(shown, cmd.start);
            if (n.endsWith(QLatin1String("binom"))) {
                frac.hasBar = false;
                frac.code = '(';
                frac.code2 = ')';
            }
            if (n.startsWith(QLatin1Char('d')) || n == QLatin1String("cfrac")) {
                frac.hasStyle = true;
                frac.style = MathStyleLevel::Display;
            } else if (n.startsWith(QLatin1Char('t'))) {
                frac.hasStyle = true;
                frac.style = MathStyleLevel::Text;
            }
            list.push_back(std::move(frac));
            return;
        }
        if (n == QLatin1String("sqrt")) {
            MathNode root;
            root.kind = MathNodeKind::Sqrt;
            root.offset = cmd.start;
            skipSpaces();
            if (!atEnd() && _s.at(_pos) == QLatin1Char('[')) {
                const int open = _pos++;
                root.b = parseList(Stop::Bracket, open);
                ++_pos;
            }
            root.a = parseArgument(shown, cmd.start);
            list.push_back(std::move(root));
            return;
        }
        if (n == QLatin1String("left")) {
            MathNode node;
            node.kind = MathNodeKind::LeftRight;
            node.cls = AtomClass::Inner;
            node.offset = cmd.start;
            node.code = parseDelimiter(shown, cmd.start);
            ++_leftDepth;
            node.a = parseList(Stop::Right, cmd.start);
            --_leftDepth;
            const Command right = peekCommand();
            _pos = right.end;
            node.code2 = parseDelimiter(QStringLiteral("\\right"), right.start);
            list.push_back(std::move(node));
            return;
        }
        if (n == QLatin1String("middle")) {
            if (_leftDepth == 0)
                fail(QStringLiteral("\\middle without \\left"), cmd.start);
            MathNode node;
            node.kind = MathNodeKind::Middle;
            node.offset = cmd.start;
            node.code = parseDelimiter(shown, cmd.start);
            list.push_back(std::move(node));
            return;
        }
        if (auto size = bigSize(n)) {
            MathNode node;
            node.kind = MathNodeKind::BigDelim;
            node.offset = cmd.start;
            node.size = quint8(size->first);
            node.cls = size->second;
            node.code = parseDelimiter(shown, cmd.start);
            list.push_back(std::move(node));
            return;
        }
        if (n == QLatin1String("operatorname") || n == QLatin1String("mathop")) {
            const bool star = !atEnd() && _s.at(_pos) == QLatin1Char('*');
            if (star)
                ++_pos;
            MathNode op;
            op.kind = MathNodeKind::BigOp;
            op.cls = AtomClass::Op;
            op.offset = cmd.start;
            op.displayLimits = star || n == QLatin1String("mathop");
            const MathVariant saved = _variant;
            if (n == QLatin1String("operatorname"))
                _variant = MathVariant::Roman;
            op.a = parseArgument(shown, cmd.start);
            _variant = saved;
            op.text = n;
            list.push_back(std::move(op));
            return;
        }
        if (n == QLatin1String("overline") || n == QLatin1String("underline")) {
            MathNode node;
            node.kind = MathNodeKind::Line;
            node.offset = cmd.start;
            node.under = n == QLatin1String("underline");
            node.a = parseArgument(shown, cmd.start);
            list.push_back(std::move(node));
            return;
        }
        if (n == QLatin1String("overbrace") || n == QLatin1String("underbrace")) {
            MathNode node;
            node.kind = MathNodeKind::Brace;
            node.offset = cmd.start;
            node.under = n == QLatin1String("underbrace");
            node.a = parseArgument(shown, cmd.start);
            list.push_back(std::move(node));
            return;
        }
        if (n == QLatin1String("overset") || n == QLatin1String("underset") || n == QLatin1String("stackrel")) {
            MathNode node;
            node.kind = MathNodeKind::Stack;
            node.offset = cmd.start;
            node.under = n == QLatin1String("underset");
            node.b = parseArgument(shown, cmd.start);
            node.a = parseArgument(shown, cmd.start);
            node.cls = n == QLatin1String("stackrel") ? AtomClass::Rel : classOf(node.a);
            list.push_back(std::move(node));
            return;
        }
        if (n == QLatin1String("not")) {
            MathNode node;
            node.kind = MathNodeKind::Not;
            node.cls = AtomClass::Rel;
            node.offset = cmd.start;
            list.push_back(std::move(node));
            return;
        }
        if (n == QLatin1String("neq") || n == QLatin1String("ne") || n == QLatin1String("notin")) {
            MathNode node;
            node.kind = MathNodeKind::Not;
            node.cls = AtomClass::Rel;
            node.offset = cmd.start;
            list.push_back(std::move(node));
            list.push_back(symbolNode(n == QLatin1String("notin") ? 0x2208 : '=', AtomClass::Rel,
                                      cmd.start, _variant));
            return;
        }
        if (n == QLatin1String("bmod")) {
            list.push_back(groupNode(romanWord(u"mod", cmd.start), cmd.start, AtomClass::Bin));
            return;
        }
        if (n == QLatin1String("pmod") || n == QLatin1String("mod") || n == QLatin1String("pod")) {
            MathList arg = parseArgument(shown, cmd.start);
            MathList out;
            out.push_back(spaceNode(1.0, cmd.start));
            if (n != QLatin1String("mod"))
                out.push_back(symbolNode('(', AtomClass::Open, cmd.start, MathVariant::Roman));
            if (n != QLatin1String("pod")) {
                out.push_back(groupNode(romanWord(u"mod", cmd.start), cmd.start));
                out.push_back(spaceNode(6.0 / 18, cmd.start));
            }
            out.push_back(groupNode(std::move(arg), cmd.start));
            if (n != QLatin1String("mod"))
                out.push_back(symbolNode(')', AtomClass::Close, cmd.start, MathVariant::Roman));
            list.push_back(groupNode(std::move(out), cmd.start));
            return;
        }
        if (n == QLatin1String("hspace") || n == QLatin1String("mkern") || n == QLatin1String("kern")
            || n == QLatin1String("mskip") || n == QLatin1String("hskip")) {
            if (!atEnd() && _s.at(_pos) == QLatin1Char('*') && n == QLatin1String("hspace"))
                ++_pos;
            const int at = _pos;
            const QString text = readRawGroup(shown, cmd.start);
            list.push_back(spaceNode(parseDimension(text, at), cmd.start));
            return;
        }
        if (n == QLatin1String("textcolor")) {
            MathNode node;
            node.kind = MathNodeKind::Color;
            node.offset = cmd.start;
            node.text = readColor(cmd);
            node.a = parseArgument(shown, cmd.start);
            list.push_back(std::move(node));
            return;
        }
        if (n == QLatin1String("begin")) {
            list.push_back(parseEnvironment(cmd.start));
            return;
        }
        fail(QStringLiteral("Unknown command %1").arg(shown), cmd.start);
    }

    static AtomClass classOf(const MathList& list)
    {
        if (list.size() == 1 && list.front().kind == MathNodeKind::Symbol)
            return list.front().cls;
        return AtomClass::Ord;
    }

    static std::optional<std::pair<int, AtomClass>> bigSize(const QString& n)
    {
        static const std::pair<const char*, int> bases[] = {
            {"Bigg", 4}, {"bigg", 3}, {"Big", 2}, {"big", 1}};
        for (const auto& [base, size] : bases) {
            const QLatin1String b(base);
            if (!n.startsWith(b))
                continue;
            const QStringView rest = QStringView(n).mid(b.size());
            if (rest.isEmpty()) return std::make_pair(size, AtomClass::Ord);
            if (rest == u"l") return std::make_pair(size, AtomClass::Open);
            if (rest == u"r") return std::make_pair(size, AtomClass::Close);
            if (rest == u"m") return std::make_pair(size, AtomClass::Rel);
            return std::nullopt;
        }
        return std::nullopt;
    }

    // The argument of \text and friends: upright text with spaces kept, $...$ for math.
    MathList parseText(const QString& what, int offset, MathVariant variant)
    {
        skipSpaces();
        if (atArgumentEnd())
            fail(QStringLiteral("Missing argument for %1").arg(what), offset);
        MathList out;
        QString run;
        int runStart = _pos;
        auto flush = [&] {
            if (run.isEmpty())
                return;
            MathNode node;
            node.kind = MathNodeKind::Text;
            node.offset = runStart;
            node.variant = variant;
            node.text = run;
            out.push_back(std::move(node));
            run.clear();
        };
        if (_s.at(_pos) != QLatin1Char('{')) {
            runStart = _pos;
            if (_s.at(_pos) == QLatin1Char('\\'))
                fail(QStringLiteral("Missing argument for %1").arg(what), offset);
            const char32_t c = readCodePoint();
            run = QString::fromUcs4(&c, 1);
            flush();
            return out;
        }
        const int open = _pos++;
        int depth = 0;
        for (;;) {
            if (atEnd())
                fail(QStringLiteral("Missing '}' for this '{'"), open);
            const QChar c = _s.at(_pos);
            if (c == QLatin1Char('}')) {
                ++_pos;
                if (depth == 0)
                    break;
                --depth;
                continue;
            }
            if (c == QLatin1Char('{')) {
                ++depth;
                ++_pos;
                continue;
            }
            if (c == QLatin1Char('$')) {
                flush();
                const int dollar = _pos++;
                const MathVariant saved = _variant;
                _variant = MathVariant::Default;
                MathList math = parseList(Stop::Dollar, dollar);
                _variant = saved;
                ++_pos;
                out.push_back(groupNode(std::move(math), dollar));
                runStart = _pos;
                continue;
            }
            if (c == QLatin1Char('\\')) {
                const Command cmd = peekCommand();
                static const QString escapes = QStringLiteral("{}$%&#_ ");
                if (cmd.name.size() == 1 && escapes.contains(cmd.name)) {
                    if (run.isEmpty())
                        runStart = _pos;
                    run += cmd.name;
                    _pos = cmd.end;
                    continue;
                }
                if (cmd.name == QLatin1String("quad") || cmd.name == QLatin1String("qquad")) {
                    flush();
                    _pos = cmd.end;
                    out.push_back(spaceNode(cmd.name == QLatin1String("quad") ? 1.0 : 2.0, cmd.start));
                    runStart = _pos;
                    continue;
                }
                fail(QStringLiteral("Unknown command \\%1 in text").arg(cmd.name), cmd.start);
            }
            if (run.isEmpty())
                runStart = _pos;
            // Runs of white space count once, as in TeX.
            if (c.isSpace()) {
                if (!run.endsWith(QLatin1Char(' ')))
                    run += QLatin1Char(' ');
            } else {
                run += c;
            }
            ++_pos;
        }
        flush();
        return out;
    }

    MathNode parseEnvironment(int beginOffset)
    {
        skipSpaces();
        const int nameAt = _pos + 1;
        const QString name = readRawGroup(QStringLiteral("\\begin"), beginOffset);
        if (!knownEnvironment(name))
            fail(QStringLiteral("Unknown environment '%1'").arg(name), nameAt);
        MathNode env;
        env.kind = MathNodeKind::Array;
        env.offset = beginOffset;
        env.environment = name;
        env.hasStyle = true;
        env.style = MathStyleLevel::Text;
        env.amount = 1.0; // column gap in em
        bool outerPadding = false;
        bool alignPairs = false;
        if (name == QLatin1String("array") || name == QLatin1String("darray")) {
            const int specAt = _pos;
            const QString spec = readRawGroup(QStringLiteral("array"), beginOffset);
            parseColumnSpec(env, spec, specAt);
            outerPadding = true;
            if (name == QLatin1String("darray"))
                env.style = MathStyleLevel::Display;
        } else if (name.contains(QLatin1String("matrix"))) {
            if (name.startsWith(u'p')) { env.code = '('; env.code2 = ')'; }
            if (name.startsWith(u'b')) { env.code = '['; env.code2 = ']'; }
            if (name.startsWith(u'B')) { env.code = '{'; env.code2 = '}'; }
            if (name.startsWith(u'v')) { env.code = 0x2223; env.code2 = 0x2223; }
            if (name.startsWith(u'V')) { env.code = 0x2225; env.code2 = 0x2225; }
            if (name == QLatin1String("smallmatrix")) {
                env.style = MathStyleLevel::Script;
                env.amount = 0.333;
            }
        } else if (name.contains(QLatin1String("cases"))) {
            env.columns = {MathColumn{'l', 0, -1}, MathColumn{'l', 0, -1}};
            if (name == QLatin1String("rcases"))
                env.code2 = '}';
            else
                env.code = '{';
            if (name == QLatin1String("dcases"))
                env.style = MathStyleLevel::Display;
        } else if (name.startsWith(QLatin1String("gather"))) {
            env.style = MathStyleLevel::Display;
        } else { // aligned, align, align*, split
            env.style = MathStyleLevel::Display;
            alignPairs = true;
        }
        if (outerPadding)
            env.size = 1;

        env.hlinesBefore.push_back(0);
        std::vector<MathList> row;
        for (;;) {
            skipSpaces();
            if (row.empty()) {
                while (atCommand("hline") || atCommand("hdashline")) {
                    _pos = peekCommand().end;
                    ++env.hlinesBefore.back();
                    skipSpaces();
                }
            }
            const int cellStart = _pos;
            MathList cell = parseList(Stop::Cell, beginOffset);
            if (alignPairs && row.size() % 2 == 1)
                cell.insert(cell.begin(), groupNode({}, cellStart));
            row.push_back(std::move(cell));
            if (_s.at(_pos) == QLatin1Char('&')) {
                ++_pos;
                continue;
            }
            const Command cmd = peekCommand();
            _pos = cmd.end;
            if (cmd.name == QLatin1String("end")) {
                const QString endName = readRawGroup(QStringLiteral("\\end"), cmd.start);
                if (endName != name)
                    fail(QStringLiteral("\\begin{%1} ended by \\end{%2}").arg(name, endName), cmd.start);
                env.rows.push_back(std::move(row));
                env.rowGaps.push_back(0);
                break;
            }
            // A row break, maybe with extra space: \\[4pt].
            qreal gap = 0;
            skipSpaces();
            if (!atEnd() && _s.at(_pos) == QLatin1Char('[')) {
                const int open = _pos;
                const int close = _s.indexOf(QLatin1Char(']'), open);
                if (close < 0)
                    fail(QStringLiteral("Missing ']'"), open);
                gap = parseDimension(_s.mid(open + 1, close - open - 1), open + 1);
                _pos = close + 1;
            }
            env.rows.push_back(std::move(row));
            env.rowGaps.push_back(gap);
            env.hlinesBefore.push_back(0);
            row.clear();
        }
        // A final \\ leaves an empty last row, which LaTeX does not show; its \hline
        // stays as the rule under the last real row.
        if (env.rows.size() > 1 && env.rows.back().size() == 1 && env.rows.back().front().empty()) {
            env.rows.pop_back();
            env.rowGaps.pop_back();
        }
        if (alignPairs) {
            std::size_t cols = 0;
            for (const auto& r : env.rows)
                cols = std::max(cols, r.size());
            for (std::size_t i = 0; i < cols; ++i)
                env.columns.push_back(MathColumn{i % 2 == 0 ? 'r' : 'l', 0, i == 0 ? 0.0 : (i % 2 == 1 ? 0.0 : 2.0)});
        }
        return env;
    }

    void parseColumnSpec(MathNode& env, const QString& spec, int offset)
    {
        int bars = 0;
        for (int i = 0; i < spec.size(); ++i) {
            const QChar c = spec.at(i);
            if (c.isSpace())
                continue;
            if (c == QLatin1Char('|')) {
                ++bars;
            } else if (c == QLatin1Char('l') || c == QLatin1Char('c') || c == QLatin1Char('r')) {
                env.columns.push_back(MathColumn{char(c.unicode()), bars, -1});
                bars = 0;
            } else {
                fail(QStringLiteral("Unknown column alignment '%1'").arg(c), offset + 1 + i);
            }
        }
        if (env.columns.empty())
            fail(QStringLiteral("Array without columns"), offset);
        env.trailingBars = bars;
    }
};

} // namespace

std::variant<MathList, MathParseError> parseMath(const QString& latex)
{
    try {
        Parser parser(latex);
        return parser.parseAll();
    } catch (const ParseFailure& failure) {
        return failure.error;
    }
}

} // namespace zn
