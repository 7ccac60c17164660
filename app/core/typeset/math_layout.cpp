#include "core/typeset/math_layout.h"

#include "core/typeset/math_fonts.h"
#include "core/typeset/math_symbols.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace zn {

namespace {

// TeX's font parameters (cmsy10/cmex10), in em, as KaTeX uses them.
constexpr qreal kXHeight = 0.431;
constexpr qreal kNum1 = 0.677, kNum2 = 0.394, kNum3 = 0.444;
constexpr qreal kDenom1 = 0.686, kDenom2 = 0.345;
constexpr qreal kSup1 = 0.413, kSup2 = 0.363, kSup3 = 0.289;
constexpr qreal kSub1 = 0.150, kSub2 = 0.247;
constexpr qreal kSupDrop = 0.386, kSubDrop = 0.050;
constexpr qreal kDelim1 = 2.390, kDelim2 = 1.010;
constexpr qreal kAxis = 0.250;
constexpr qreal kRule = 0.040;
constexpr qreal kBigOpSpacing1 = 0.111, kBigOpSpacing2 = 0.166, kBigOpSpacing3 = 0.2,
                kBigOpSpacing4 = 0.6, kBigOpSpacing5 = 0.1;
constexpr qreal kNullDelimiter = 0.12;
constexpr qreal kScriptSpace = 0.05;
constexpr qreal kDelimiterShortfall = 0.5;
constexpr qreal kDelimiterFactor = 0.901;

struct Item {
    enum Type : quint8 { Glyph, Rect, Path } type = Glyph;
    MathFace face = MathFace::Main;
    quint32 glyph = 0;
    float px = 0;
    float stroke = 0;
    QRgb color = 0;
    QPointF pos;
    QRectF rect;
    std::shared_ptr<const QPainterPath> path;
};

// A box under construction: origin at the left end of the baseline, y downwards.
struct Box {
    qreal w = 0, h = 0, d = 0;
    qreal italic = 0;
    std::vector<Item> items;

    void add(const Box& b, qreal dx, qreal dy)
    {
        items.reserve(items.size() + b.items.size());
        for (Item it : b.items) {
            it.pos += QPointF(dx, dy);
            it.rect.translate(dx, dy);
            items.push_back(std::move(it));
        }
    }
    void add(Box&& b, qreal dx, qreal dy)
    {
        if (items.empty() && dx == 0 && dy == 0) {
            items = std::move(b.items);
            return;
        }
        add(static_cast<const Box&>(b), dx, dy);
    }
};

struct Ctx {
    MathStyleLevel style = MathStyleLevel::Text;
    bool cramped = false;
    QRgb color = 0xff000000;
    qreal basePx = 16;
    qreal middleTotal = 0; // \middle's size once the \left...\right body is measured

    qreal em() const
    {
        switch (style) {
        case MathStyleLevel::Display:
        case MathStyleLevel::Text: return basePx;
        case MathStyleLevel::Script: return basePx * 0.7;
        case MathStyleLevel::ScriptScript: return basePx * 0.5;
        }
        return basePx;
    }
    bool display() const { return style == MathStyleLevel::Display; }
    bool scriptLike() const { return style == MathStyleLevel::Script || style == MathStyleLevel::ScriptScript; }
    Ctx with(MathStyleLevel s, bool cramp) const
    {
        Ctx c = *this;
        c.style = s;
        c.cramped = cramp;
        return c;
    }
    Ctx sup() const
    {
        return with(style <= MathStyleLevel::Text ? MathStyleLevel::Script : MathStyleLevel::ScriptScript, cramped);
    }
    Ctx sub() const { return sup().with(sup().style, true); }
    Ctx num() const
    {
        const MathStyleLevel s = style == MathStyleLevel::Display ? MathStyleLevel::Text
            : style == MathStyleLevel::Text                        ? MathStyleLevel::Script
                                                                   : MathStyleLevel::ScriptScript;
        return with(s, cramped);
    }
    Ctx den() const { return with(num().style, true); }
    Ctx crampedSelf() const { return with(style, true); }
};

bool isLatinLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }

MathFace boldOf(MathFace f)
{
    switch (f) {
    case MathFace::MathItalic: return MathFace::MathBoldItalic;
    case MathFace::Main: return MathFace::MainBold;
    case MathFace::MainItalic: return MathFace::MainBoldItalic;
    default: return f;
    }
}

// The face a symbol is drawn in under a font command.
MathFace faceFor(MathVariant v, MathFace natural, char32_t c)
{
    const bool latin = isLatinLetter(c);
    const bool alnum = latin || isDigit(c);
    const bool upper = c >= 'A' && c <= 'Z';
    switch (v) {
    case MathVariant::Default: return natural;
    case MathVariant::Roman: return latin ? MathFace::Main : natural;
    case MathVariant::Text: return MathFace::Main;
    case MathVariant::Bold: return alnum ? MathFace::MainBold : boldOf(natural == MathFace::MathItalic ? natural : natural);
    case MathVariant::Italic: return latin ? MathFace::MainItalic : natural;
    case MathVariant::BoldSymbol: return boldOf(natural);
    case MathVariant::DoubleStruck: return upper ? MathFace::Ams : natural;
    case MathVariant::Calligraphic: return upper ? MathFace::Caligraphic : natural;
    case MathVariant::Fraktur: return alnum ? MathFace::Fraktur : natural;
    case MathVariant::Script: return upper ? MathFace::Script : natural;
    case MathVariant::SansSerif: return alnum ? MathFace::SansSerif : natural;
    case MathVariant::Typewriter: return alnum ? MathFace::Typewriter : natural;
    }
    return natural;
}

MathFace textFace(MathVariant v)
{
    switch (v) {
    case MathVariant::Bold: return MathFace::MainBold;
    case MathVariant::Italic: return MathFace::MainItalic;
    case MathVariant::SansSerif: return MathFace::SansSerif;
    case MathVariant::Typewriter: return MathFace::Typewriter;
    default: return MathFace::Main;
    }
}

// Inter-atom spacing in mu: 3 thin, 4 medium, 5 thick; negative only in display/text style.
constexpr int kSpacing[8][8] = {
    // Ord Op  Bin Rel Open Close Punct Inner
    {0, 3, -4, -5, 0, 0, 0, -3},       // Ord
    {3, 3, 0, -5, 0, 0, 0, -3},        // Op
    {-4, -4, 0, 0, -4, 0, 0, -4},      // Bin
    {-5, -5, 0, 0, -5, 0, 0, -5},      // Rel
    {0, 0, 0, 0, 0, 0, 0, 0},          // Open
    {0, 3, -4, -5, 0, 0, 0, -3},       // Close
    {-3, -3, 0, -3, -3, -3, -3, -3},   // Punct
    {-3, 3, -4, -5, -3, 0, -3, -3},    // Inner
};

struct Piece {
    Box box;
    AtomClass cls = AtomClass::Ord;
    bool atom = true; // false for explicit spaces, which do not take part in spacing
};

class Layout {
public:
    explicit Layout(MathFonts& fonts) : _fonts(fonts) {}

    Box list(const MathList& nodes, const Ctx& ctx)
    {
        std::vector<Piece> pieces;
        pieces.reserve(nodes.size());
        for (const MathNode& n : nodes)
            pieces.push_back(node(n, ctx));
        return hbox(pieces, ctx);
    }

    Box glyph(MathFace face, char32_t code, const Ctx& ctx, bool exact = false)
    {
        const MathFonts::Glyph g = exact ? _fonts.exactGlyph(face, code) : _fonts.glyph(face, code);
        return glyphBox(g, ctx.em(), ctx.color);
    }

private:
    MathFonts& _fonts;
    // \left...\right boxes already laid out: a body holding \middle is laid out twice, and
    // without this every nested pair would double the work again.
    std::map<std::tuple<const MathNode*, int, bool, QRgb>, Box> _delimited;

    static Box glyphBox(const MathFonts::Glyph& g, qreal em, QRgb color)
    {
        Box b;
        b.w = g.advance * em;
        b.h = std::max<qreal>(0, -g.top * em);
        b.d = std::max<qreal>(0, g.bottom * em);
        b.italic = std::max<qreal>(0, (g.right - g.advance) * em);
        if (g.found) {
            Item it;
            it.type = Item::Glyph;
            it.face = g.face;
            it.glyph = g.index;
            it.px = float(em);
            it.color = color;
            b.items.push_back(std::move(it));
        } else {
            b.w = 0.5 * em; // something visible for a character no face holds
        }
        return b;
    }

    static Box rule(qreal x, qreal y, qreal w, qreal h, QRgb color)
    {
        Box b;
        Item it;
        it.type = Item::Rect;
        it.rect = QRectF(x, y, w, h);
        it.color = color;
        b.items.push_back(std::move(it));
        return b;
    }

    static Item pathItem(QPainterPath path, qreal stroke, QRgb color)
    {
        Item it;
        it.type = Item::Path;
        it.path = std::make_shared<const QPainterPath>(std::move(path));
        it.stroke = float(stroke);
        it.color = color;
        return it;
    }

    static Box space(qreal w)
    {
        Box b;
        b.w = w;
        return b;
    }

    Box hbox(std::vector<Piece>& pieces, const Ctx& ctx)
    {
        // A binary operator with nothing to operate on is an ordinary symbol.
        int prev = -1;
        for (int i = 0; i < int(pieces.size()); ++i) {
            if (!pieces[i].atom)
                continue;
            AtomClass& cls = pieces[i].cls;
            if (cls == AtomClass::Bin) {
                const bool leftOk = prev >= 0 && pieces[prev].cls != AtomClass::Bin
                    && pieces[prev].cls != AtomClass::Op && pieces[prev].cls != AtomClass::Rel
                    && pieces[prev].cls != AtomClass::Open && pieces[prev].cls != AtomClass::Punct;
                if (!leftOk)
                    cls = AtomClass::Ord;
            }
            if (prev >= 0 && pieces[prev].cls == AtomClass::Bin
                && (cls == AtomClass::Rel || cls == AtomClass::Close || cls == AtomClass::Punct))
                pieces[prev].cls = AtomClass::Ord;
            prev = i;
        }
        if (prev >= 0 && pieces[prev].cls == AtomClass::Bin)
            pieces[prev].cls = AtomClass::Ord;

        Box out;
        const qreal mu = ctx.em() / 18;
        qreal x = 0;
        prev = -1;
        for (int i = 0; i < int(pieces.size()); ++i) {
            Piece& p = pieces[i];
            if (p.atom) {
                if (prev >= 0) {
                    const int s = kSpacing[int(pieces[prev].cls)][int(p.cls)];
                    if (s > 0 || (s < 0 && !ctx.scriptLike()))
                        x += std::abs(s) * mu;
                }
                prev = i;
            }
            out.add(std::move(p.box), x, 0);
            out.h = std::max(out.h, p.box.h);
            out.d = std::max(out.d, p.box.d);
            x += p.box.w;
            out.italic = p.box.italic;
        }
        out.w = x;
        return out;
    }

    static AtomClass classOfList(const MathList& l)
    {
        if (l.size() == 1)
            return l.front().cls;
        return AtomClass::Ord;
    }

    Piece node(const MathNode& n, const Ctx& ctx)
    {
        switch (n.kind) {
        case MathNodeKind::Symbol: {
            Box b = glyph(faceFor(n.variant, n.face, n.code), n.code, ctx);
            if (n.variant != MathVariant::Default && n.variant != MathVariant::BoldSymbol
                && n.variant != MathVariant::Italic)
                b.italic = 0;
            return {std::move(b), n.cls};
        }
        case MathNodeKind::Group: return {list(n.a, ctx), n.cls};
        case MathNodeKind::Space: return {space(n.amount * ctx.em()), AtomClass::Ord, false};
        case MathNodeKind::Text: return {text(n, ctx), AtomClass::Ord};
        case MathNodeKind::Frac: return {frac(n, ctx), AtomClass::Ord};
        case MathNodeKind::Sqrt: return {sqrt(n, ctx), AtomClass::Ord};
        case MathNodeKind::Scripts: return {scripts(n, ctx), n.a.size() == 1 ? n.a.front().cls : AtomClass::Ord};
        case MathNodeKind::BigOp: return {bigOp(n, ctx), AtomClass::Op};
        case MathNodeKind::Accent: return {accent(n, ctx), AtomClass::Ord};
        case MathNodeKind::Line: return {line(n, ctx), AtomClass::Ord};
        case MathNodeKind::Brace: return {brace(n, ctx), AtomClass::Ord};
        case MathNodeKind::Stack: {
            Box base = list(n.a, ctx);
            Box note = list(n.b, ctx.sup());
            if (n.under)
                return {limits(std::move(base), nullptr, &note, ctx, 0), n.cls};
            return {limits(std::move(base), &note, nullptr, ctx, 0), n.cls};
        }
        case MathNodeKind::LeftRight: {
            const auto key = std::make_tuple(&n, int(ctx.style), ctx.cramped, ctx.color);
            auto it = _delimited.find(key);
            if (it == _delimited.end())
                it = _delimited.emplace(key, leftRight(n, ctx)).first;
            return {it->second, AtomClass::Inner};
        }
        case MathNodeKind::Middle:
            if (ctx.middleTotal <= 0)
                return {Box{}, AtomClass::Ord};
            return {delimiter(n.code, ctx.middleTotal, ctx), AtomClass::Ord};
        case MathNodeKind::BigDelim: return {bigDelimiter(n, ctx), n.cls};
        case MathNodeKind::StyleChange: return {list(n.a, ctx.with(n.style, false)), classOfList(n.a)};
        case MathNodeKind::Color: {
            Ctx c = ctx;
            QColor color = QColor::fromString(n.text.size() == 6 && !n.text.startsWith(u'#')
                                                  ? QStringLiteral("#") + n.text : n.text);
            if (color.isValid())
                c.color = color.rgba();
            return {list(n.a, c), classOfList(n.a)};
        }
        case MathNodeKind::Array: return {array(n, ctx), AtomClass::Ord};
        case MathNodeKind::Not: {
            Box b = glyph(MathFace::Main, 0xE020, ctx);
            b.w = 0;
            return {std::move(b), AtomClass::Rel};
        }
        }
        return {Box{}, AtomClass::Ord};
    }

    Box text(const MathNode& n, const Ctx& ctx)
    {
        Box out;
        const MathFace face = textFace(n.variant);
        qreal x = 0;
        const QList<uint> codes = n.text.toUcs4();
        for (uint c : codes) {
            Box g = glyph(face, c, ctx);
            out.add(g, x, 0);
            out.h = std::max(out.h, g.h);
            out.d = std::max(out.d, g.d);
            x += g.w;
        }
        out.w = x;
        return out;
    }

    Box frac(const MathNode& n, const Ctx& outer)
    {
        const Ctx ctx = n.hasStyle ? outer.with(n.style, outer.cramped) : outer;
        const qreal em = ctx.em();
        Box num = list(n.a, ctx.num());
        Box den = list(n.b, ctx.den());
        const qreal theta = n.hasBar ? kRule * em : 0;
        qreal shiftUp, shiftDown, clearance;
        if (ctx.display()) {
            shiftUp = kNum1 * em;
            shiftDown = kDenom1 * em;
            clearance = n.hasBar ? 3 * theta : 7 * kRule * em;
        } else {
            shiftUp = (n.hasBar ? kNum2 : kNum3) * em;
            shiftDown = kDenom2 * em;
            clearance = n.hasBar ? theta : 3 * kRule * em;
        }
        const qreal axis = kAxis * em;
        if (n.hasBar) {
            const qreal numClear = (shiftUp - num.d) - (axis + theta / 2);
            if (numClear < clearance)
                shiftUp += clearance - numClear;
            const qreal denClear = (axis - theta / 2) - (den.h - shiftDown);
            if (denClear < clearance)
                shiftDown += clearance - denClear;
        } else {
            const qreal gap = (shiftUp - num.d) - (den.h - shiftDown);
            if (gap < clearance) {
                shiftUp += (clearance - gap) / 2;
                shiftDown += (clearance - gap) / 2;
            }
        }
        const qreal pad = kNullDelimiter * em;
        const qreal inner = std::max(num.w, den.w);
        Box out;
        out.w = inner + 2 * pad;
        out.add(num, pad + (inner - num.w) / 2, -shiftUp);
        out.add(den, pad + (inner - den.w) / 2, shiftDown);
        if (n.hasBar)
            out.add(rule(pad, -axis - theta / 2, inner, theta, ctx.color), 0, 0);
        out.h = shiftUp + num.h;
        out.d = shiftDown + den.d;
        if (n.code || n.code2) {
            const qreal size = (ctx.display() ? kDelim1 : kDelim2) * em;
            Box left = delimiter(n.code, size, ctx);
            Box right = delimiter(n.code2, size, ctx);
            return joinDelimited(std::move(left), std::move(out), std::move(right));
        }
        return out;
    }

    static Box joinDelimited(Box left, Box body, Box right)
    {
        Box out;
        out.add(left, 0, 0);
        out.add(body, left.w, 0);
        out.add(right, left.w + body.w, 0);
        out.w = left.w + body.w + right.w;
        out.h = std::max({left.h, body.h, right.h});
        out.d = std::max({left.d, body.d, right.d});
        return out;
    }

    Box sqrt(const MathNode& n, const Ctx& ctx)
    {
        const qreal em = ctx.em();
        Box body = list(n.a, ctx.crampedSelf());
        const qreal theta = kRule * em;
        const qreal phi = ctx.display() ? kXHeight * em : theta;
        qreal psi = theta + phi / 4;
        const qreal need = body.h + body.d + psi + theta;
        // The smallest surd tall enough, else the tallest one with its stem extended.
        static const MathFace faces[] = {MathFace::Main, MathFace::Size1, MathFace::Size2,
                                         MathFace::Size3, MathFace::Size4};
        std::optional<MathFonts::Glyph> surd;
        for (MathFace f : faces) {
            const MathFonts::Glyph g = _fonts.exactGlyph(f, 0x221A);
            if (!g.found)
                continue;
            surd = g;
            if ((g.bottom - g.top) * em >= need)
                break;
        }
        if (!surd)
            surd = _fonts.glyph(MathFace::Main, 0x221A);
        const qreal surdTotal = (surd->bottom - surd->top) * em;
        const qreal total = std::max(surdTotal, need);
        if (surdTotal - theta > body.h + body.d + psi)
            psi += (surdTotal - theta - body.h - body.d - psi) / 2;
        const qreal ruleTop = -(body.h + psi + theta);
        Box out;
        Box surdBox = glyphBox(*surd, em, ctx.color);
        // Stretch: when the tallest surd is too short, draw its stem longer as a stroke.
        qreal surdTopY = ruleTop;
        if (total > surdTotal + 0.01) {
            const qreal stemX = surd->right * em;
            const qreal bottomY = ruleTop + total;
            // Put the glyph at the bottom, then draw a rule from its top to the vinculum.
            const qreal glyphTop = bottomY - surdTotal;
            const qreal stemW = theta * 1.2;
            out.add(rule(stemX - stemW, ruleTop, stemW, glyphTop - ruleTop + theta, ctx.color), 0, 0);
            surdTopY = glyphTop;
        }
        out.add(surdBox, 0, surdTopY - surd->top * em);
        const qreal bodyX = surd->right * em;
        out.add(rule(bodyX - theta * 0.5, ruleTop, body.w + theta * 0.5 + 0.05 * em, theta, ctx.color), 0, 0);
        out.add(body, bodyX, 0);
        out.w = bodyX + body.w + 0.05 * em;
        out.h = -ruleTop + theta;
        out.d = std::max(body.d, ruleTop + total);
        if (n.b.empty())
            return out;
        const Ctx ictx = ctx.with(MathStyleLevel::ScriptScript, false);
        Box index = list(n.b, ictx);
        const qreal raise = 0.6 * (out.h - out.d);
        const qreal before = 5.0 / 18 * em;
        const qreal overlap = 10.0 / 18 * em;
        const qreal shift = std::max<qreal>(0, before + index.w - overlap);
        Box whole;
        whole.add(index, before, -raise);
        whole.add(out, shift, 0);
        whole.w = shift + out.w;
        whole.h = std::max(out.h, raise + index.h);
        whole.d = out.d;
        return whole;
    }

    const MathNode* limitsNucleus(const MathNode& n) const
    {
        if (n.a.size() != 1)
            return nullptr;
        const MathNode& base = n.a.front();
        return base.kind == MathNodeKind::BigOp || base.kind == MathNodeKind::Brace ? &base : nullptr;
    }

    Box scripts(const MathNode& n, const Ctx& ctx)
    {
        const qreal em = ctx.em();
        const MathNode* nucleus = limitsNucleus(n);
        if (nucleus) {
            bool useLimits;
            if (nucleus->kind == MathNodeKind::Brace)
                useLimits = true;
            else if (nucleus->limits >= 0)
                useLimits = nucleus->limits == 1;
            else
                useLimits = ctx.display() && nucleus->displayLimits;
            if (useLimits) {
                Box base = nucleus->kind == MathNodeKind::BigOp ? bigOp(*nucleus, ctx) : brace(*nucleus, ctx);
                const qreal italic = nucleus->kind == MathNodeKind::BigOp && nucleus->text.isEmpty() ? base.italic : 0;
                Box sup, sub;
                if (!n.c.empty())
                    sup = list(n.c, ctx.sup());
                if (!n.b.empty())
                    sub = list(n.b, ctx.sub());
                return limits(std::move(base), n.c.empty() ? nullptr : &sup,
                              n.b.empty() ? nullptr : &sub, ctx, italic);
            }
        }
        Box base;
        AtomClass cls = AtomClass::Ord;
        if (!n.a.empty()) {
            Piece p = n.a.size() == 1 ? node(n.a.front(), ctx) : Piece{list(n.a, ctx), AtomClass::Ord};
            base = std::move(p.box);
            cls = p.cls;
        }
        const bool charBase = n.a.size() == 1 && n.a.front().kind == MathNodeKind::Symbol;
        const bool integral = nucleus && nucleus->kind == MathNodeKind::BigOp && isIntegral(nucleus->code);
        Q_UNUSED(cls);
        qreal supShift = 0, subShift = 0;
        Box sup, sub;
        const bool hasSup = !n.c.empty(), hasSub = !n.b.empty();
        if (hasSup)
            sup = list(n.c, ctx.sup());
        if (hasSub)
            sub = list(n.b, ctx.sub());
        if (!charBase) {
            const qreal supEm = ctx.sup().em(), subEm = ctx.sub().em();
            supShift = base.h - kSupDrop * supEm;
            subShift = base.d + kSubDrop * subEm;
        }
        const qreal theta = kRule * em;
        if (hasSup) {
            const qreal minSup = (ctx.cramped ? kSup3 : ctx.display() ? kSup1 : kSup2) * em;
            supShift = std::max({supShift, minSup, sup.d + 0.25 * kXHeight * em});
        }
        if (hasSub && !hasSup) {
            subShift = std::max({subShift, kSub1 * em, sub.h - 0.8 * kXHeight * em});
        } else if (hasSub && hasSup) {
            subShift = std::max(subShift, kSub2 * em);
            const qreal gap = (supShift - sup.d) - (sub.h - subShift);
            if (gap < 4 * theta) {
                subShift = 4 * theta - supShift + sup.d + sub.h;
                const qreal psi = 0.8 * kXHeight * em - (supShift - sup.d);
                if (psi > 0) {
                    supShift += psi;
                    subShift -= psi;
                }
            }
        }
        Box out;
        out.add(base, 0, 0);
        out.h = base.h;
        out.d = base.d;
        const qreal italic = base.italic;
        qreal right = base.w;
        const qreal pad = kScriptSpace * em;
        if (hasSup) {
            const qreal x = base.w + (integral ? italic : italic);
            out.add(sup, x, -supShift);
            out.h = std::max(out.h, supShift + sup.h);
            right = std::max(right, x + sup.w + pad);
        }
        if (hasSub) {
            const qreal x = base.w - (integral ? italic : 0);
            out.add(sub, x, subShift);
            out.d = std::max(out.d, subShift + sub.d);
            right = std::max(right, x + sub.w + pad);
        }
        out.w = right;
        return out;
    }

    Box limits(Box base, const Box* sup, const Box* sub, const Ctx& ctx, qreal italic)
    {
        const qreal em = ctx.em();
        qreal w = base.w;
        if (sup)
            w = std::max(w, sup->w + italic / 2);
        if (sub)
            w = std::max(w, sub->w + italic / 2);
        Box out;
        out.w = w;
        out.add(base, (w - base.w) / 2, 0);
        out.h = base.h;
        out.d = base.d;
        if (sup) {
            const qreal kern = std::max(kBigOpSpacing1 * em, kBigOpSpacing3 * em - sup->d);
            const qreal y = -(base.h + kern + sup->d);
            out.add(*sup, (w - sup->w) / 2 + italic / 2, y);
            out.h = base.h + kern + sup->d + sup->h + kBigOpSpacing5 * em;
        }
        if (sub) {
            const qreal kern = std::max(kBigOpSpacing2 * em, kBigOpSpacing4 * em - sub->h);
            const qreal y = base.d + kern + sub->h;
            out.add(*sub, (w - sub->w) / 2 - italic / 2, y);
            out.d = base.d + kern + sub->h + sub->d + kBigOpSpacing5 * em;
        }
        return out;
    }

    Box bigOp(const MathNode& n, const Ctx& ctx)
    {
        if (n.code == 0)
            return list(n.a, ctx);
        const qreal em = ctx.em();
        Box b = glyph(ctx.display() ? MathFace::Size2 : MathFace::Size1, n.code, ctx);
        // Centre the operator on the axis.
        const qreal shift = (b.h - b.d) / 2 - kAxis * em;
        Box out;
        out.add(b, 0, shift);
        out.w = b.w;
        out.h = b.h - shift;
        out.d = b.d + shift;
        out.italic = b.italic;
        if (isIntegral(n.code))
            out.w += out.italic * 0.5; // room for the overhang of the slanted integral
        return out;
    }

    Box accent(const MathNode& n, const Ctx& ctx)
    {
        const qreal em = ctx.em();
        Box base = list(n.a, ctx.crampedSelf());
        Box out;
        out.add(base, 0, 0);
        out.w = base.w;
        out.d = base.d;
        if (n.wide) {
            const qreal stroke = 0.045 * em;
            const qreal gap = 0.08 * em;
            const qreal bottom = -(std::max(base.h, kXHeight * em) + gap);
            const qreal hh = (n.code == 0x2192 || n.code == 0x2190 || n.code == 0x2194) ? 0.25 * em
                                                                                      : std::min(0.3 * em, 0.08 * em + base.w * 0.06);
            const qreal w = std::max(base.w, 0.5 * em);
            const qreal x0 = (base.w - w) / 2;
            QPainterPath path;
            switch (n.code) {
            case 0x2C6: // widehat
                path.moveTo(x0, bottom);
                path.lineTo(x0 + w / 2, bottom - hh);
                path.lineTo(x0 + w, bottom);
                break;
            case 0x2C7: // widecheck
                path.moveTo(x0, bottom - hh);
                path.lineTo(x0 + w / 2, bottom);
                path.lineTo(x0 + w, bottom - hh);
                break;
            case 0x2DC: // widetilde
                path.moveTo(x0, bottom - hh * 0.2);
                path.cubicTo(x0 + w * 0.25, bottom - hh * 1.2, x0 + w * 0.5, bottom - hh * 0.2,
                             x0 + w * 0.5, bottom - hh * 0.5);
                path.moveTo(x0 + w * 0.5, bottom - hh * 0.5);
                path.cubicTo(x0 + w * 0.5, bottom + hh * 0.2, x0 + w * 0.75, bottom + hh * 0.2,
                             x0 + w, bottom - hh * 0.8);
                break;
            default: { // arrows
                const qreal y = bottom - hh / 2;
                const qreal head = 0.2 * em;
                path.moveTo(x0, y);
                path.lineTo(x0 + w, y);
                if (n.code == 0x2192 || n.code == 0x2194) {
                    path.moveTo(x0 + w - head, y - head * 0.6);
                    path.lineTo(x0 + w, y);
                    path.lineTo(x0 + w - head, y + head * 0.6);
                }
                if (n.code == 0x2190 || n.code == 0x2194) {
                    path.moveTo(x0 + head, y - head * 0.6);
                    path.lineTo(x0, y);
                    path.lineTo(x0 + head, y + head * 0.6);
                }
            }
            }
            out.items.push_back(pathItem(std::move(path), stroke, ctx.color));
            out.h = -bottom + hh + stroke;
            return out;
        }
        const MathFonts::Glyph g = _fonts.glyph(MathFace::Main, n.code);
        const qreal raise = std::max<qreal>(0, base.h - kXHeight * em);
        const qreal inkW = (g.right - g.left) * em;
        const bool singleChar = n.a.size() == 1 && n.a.front().kind == MathNodeKind::Symbol;
        const qreal skew = singleChar ? base.italic / 2 : 0;
        Box acc = glyphBox(g, em, ctx.color);
        out.add(acc, (base.w - inkW) / 2 - g.left * em + skew, -raise);
        out.h = std::max(base.h, raise - g.top * em);
        return out;
    }

    Box line(const MathNode& n, const Ctx& ctx)
    {
        const qreal theta = kRule * ctx.em();
        Box base = list(n.a, n.under ? ctx : ctx.crampedSelf());
        Box out;
        out.add(base, 0, 0);
        out.w = base.w;
        out.h = base.h;
        out.d = base.d;
        if (n.under) {
            out.add(rule(0, base.d + 3 * theta, base.w, theta, ctx.color), 0, 0);
            out.d = base.d + 5 * theta;
        } else {
            out.add(rule(0, -(base.h + 4 * theta), base.w, theta, ctx.color), 0, 0);
            out.h = base.h + 5 * theta;
        }
        return out;
    }

    Box brace(const MathNode& n, const Ctx& ctx)
    {
        const qreal em = ctx.em();
        Box base = list(n.a, ctx);
        const qreal bh = 0.25 * em;
        const qreal gap = 0.1 * em;
        const qreal w = base.w;
        const qreal r = std::min(bh, w / 4);
        // Drawn pointing down (for \underbrace) then flipped for \overbrace.
        const qreal dir = n.under ? 1 : -1;
        const qreal y0 = n.under ? base.d + gap : -(base.h + gap);
        auto Y = [&](qreal f) { return y0 + dir * f * bh; };
        QPainterPath path;
        path.moveTo(0, Y(0));
        path.quadTo(0, Y(0.5), r, Y(0.5));
        path.lineTo(w / 2 - r, Y(0.5));
        path.quadTo(w / 2, Y(0.5), w / 2, Y(1));
        path.quadTo(w / 2, Y(0.5), w / 2 + r, Y(0.5));
        path.lineTo(w - r, Y(0.5));
        path.quadTo(w, Y(0.5), w, Y(0));
        Box out;
        out.add(base, 0, 0);
        out.items.push_back(pathItem(std::move(path), 0.05 * em, ctx.color));
        out.w = w;
        out.h = n.under ? base.h : base.h + gap + bh;
        out.d = n.under ? base.d + gap + bh : base.d;
        return out;
    }

    // Pieces of delimiters that grow beyond the largest glyph, from the Size4 face.
    struct Extensible {
        char32_t top, repeat, middle, bottom;
    };
    static std::optional<Extensible> extensible(char32_t code)
    {
        switch (code) {
        case '(': return Extensible{0x239B, 0x239C, 0, 0x239D};
        case ')': return Extensible{0x239E, 0x239F, 0, 0x23A0};
        case '[': return Extensible{0x23A1, 0x23A2, 0, 0x23A3};
        case ']': return Extensible{0x23A4, 0x23A5, 0, 0x23A6};
        case '{': return Extensible{0x23A7, 0x23AA, 0x23A8, 0x23A9};
        case '}': return Extensible{0x23AB, 0x23AA, 0x23AC, 0x23AD};
        case 0x2308: return Extensible{0x23A1, 0x23A2, 0, 0};
        case 0x2309: return Extensible{0x23A4, 0x23A5, 0, 0};
        case 0x230A: return Extensible{0, 0x23A2, 0, 0x23A3};
        case 0x230B: return Extensible{0, 0x23A5, 0, 0x23A6};
        default: return std::nullopt;
        }
    }

    // A delimiter at least total tall, centred on the axis.
    Box delimiter(char32_t code, qreal total, const Ctx& ctx)
    {
        const qreal em = ctx.em();
        if (code == 0)
            return space(kNullDelimiter * em);
        static const MathFace faces[] = {MathFace::Main, MathFace::Size1, MathFace::Size2,
                                         MathFace::Size3, MathFace::Size4};
        std::optional<MathFonts::Glyph> best;
        for (MathFace f : faces) {
            const MathFonts::Glyph g = _fonts.exactGlyph(f, code);
            if (!g.found)
                continue;
            best = g;
            if ((g.bottom - g.top) * em >= total)
                return centred(g, ctx);
        }
        if (code == 0x2223 || code == 0x2225)
            return bars(code == 0x2223 ? 1 : 2, total, ctx);
        if (auto ext = extensible(code))
            return stacked(*ext, total, ctx);
        if (!best)
            best = _fonts.glyph(MathFace::Main, code);
        return centred(*best, ctx);
    }

    Box centred(const MathFonts::Glyph& g, const Ctx& ctx)
    {
        const qreal em = ctx.em();
        Box b = glyphBox(g, em, ctx.color);
        const qreal inkTop = g.top * em, inkBottom = g.bottom * em;
        const qreal shift = -kAxis * em - (inkTop + inkBottom) / 2;
        Box out;
        out.add(b, 0, shift);
        out.w = b.w;
        out.h = -(inkTop + shift);
        out.d = inkBottom + shift;
        return out;
    }

    Box bars(int count, qreal total, const Ctx& ctx)
    {
        const qreal em = ctx.em();
        const qreal stroke = 0.056 * em;
        const qreal top = -kAxis * em - total / 2;
        const qreal pad = 0.1 * em;
        Box out;
        for (int i = 0; i < count; ++i)
            out.add(rule(pad + i * 0.2 * em, top, stroke, total, ctx.color), 0, 0);
        out.w = 2 * pad + (count - 1) * 0.2 * em + stroke;
        out.h = -top;
        out.d = top + total;
        return out;
    }

    Box stacked(const Extensible& ext, qreal total, const Ctx& ctx)
    {
        const qreal em = ctx.em();
        const MathFonts::Glyph rep = _fonts.exactGlyph(MathFace::Size4, ext.repeat);
        auto piece = [&](char32_t c) -> std::optional<MathFonts::Glyph> {
            if (!c)
                return std::nullopt;
            const MathFonts::Glyph g = _fonts.exactGlyph(MathFace::Size4, c);
            return g.found ? std::optional(g) : std::nullopt;
        };
        const std::optional<MathFonts::Glyph> top = piece(ext.top);
        const std::optional<MathFonts::Glyph> mid = piece(ext.middle);
        const std::optional<MathFonts::Glyph> bot = piece(ext.bottom);
        auto inkH = [&](const std::optional<MathFonts::Glyph>& g) { return g ? (g->bottom - g->top) * em : 0.0; };
        total = std::max(total, inkH(top) + inkH(mid) + inkH(bot));
        const qreal yTop = -kAxis * em - total / 2;
        const qreal yBottom = yTop + total;
        Box out;
        out.w = (rep.found ? rep.advance : 0.875f) * em;
        const qreal repLeft = rep.left * em, repW = std::max<qreal>((rep.right - rep.left) * em, 0.05 * em);
        // Fill with the straight stem first, then lay the curved pieces over it.
        auto fill = [&](qreal from, qreal to) {
            if (to > from)
                out.add(rule(repLeft, from - 0.01 * em, repW, to - from + 0.02 * em, ctx.color), 0, 0);
        };
        qreal cursorTop = yTop;
        qreal cursorBottom = yBottom;
        if (top) {
            out.add(glyphBox(*top, em, ctx.color), 0, yTop - top->top * em);
            cursorTop = yTop + inkH(top);
        }
        if (bot) {
            out.add(glyphBox(*bot, em, ctx.color), 0, yBottom - bot->bottom * em);
            cursorBottom = yBottom - inkH(bot);
        }
        if (mid) {
            const qreal midCentre = -kAxis * em;
            const qreal midTop = midCentre - inkH(mid) / 2;
            out.add(glyphBox(*mid, em, ctx.color), 0, midTop - mid->top * em);
            fill(cursorTop, midTop);
            fill(midTop + inkH(mid), cursorBottom);
        } else {
            fill(cursorTop, cursorBottom);
        }
        out.h = -yTop;
        out.d = yBottom;
        return out;
    }

    Box leftRight(const MathNode& n, const Ctx& ctx)
    {
        const qreal em = ctx.em();
        Ctx inner = ctx;
        inner.middleTotal = 0;
        Box body = list(n.a, inner);
        const qreal axis = kAxis * em;
        const qreal maxDist = std::max(body.h - axis, body.d + axis);
        const qreal total = std::max(2 * maxDist * kDelimiterFactor, 2 * maxDist - kDelimiterShortfall * em);
        if (hasMiddle(n.a)) {
            inner.middleTotal = total;
            body = list(n.a, inner);
        }
        Box left = delimiter(n.code, total, ctx);
        Box right = delimiter(n.code2, total, ctx);
        return joinDelimited(std::move(left), std::move(body), std::move(right));
    }

    static bool hasMiddle(const MathList& l)
    {
        for (const MathNode& n : l) {
            if (n.kind == MathNodeKind::Middle)
                return true;
            if (n.kind != MathNodeKind::LeftRight && (hasMiddle(n.a) || hasMiddle(n.b) || hasMiddle(n.c)))
                return true;
        }
        return false;
    }

    Box bigDelimiter(const MathNode& n, const Ctx& ctx)
    {
        static const qreal heights[] = {1.2, 1.8, 2.4, 3.0};
        const qreal em = ctx.em();
        if (n.code == 0)
            return space(kNullDelimiter * em);
        const MathFace face = MathFace(int(MathFace::Size1) + n.size - 1);
        const MathFonts::Glyph g = _fonts.exactGlyph(face, n.code);
        if (g.found)
            return centred(g, ctx);
        return delimiter(n.code, heights[n.size - 1] * em, ctx);
    }

    Box array(const MathNode& n, const Ctx& ctx)
    {
        MathStyleLevel style = n.environment == QLatin1String("lines") ? ctx.style : n.style;
        if (style == MathStyleLevel::Text && ctx.scriptLike())
            style = ctx.style;
        const Ctx cell = ctx.with(style, false);
        const qreal em = ctx.em();
        const bool cases = n.environment.contains(QLatin1String("cases"));
        const bool aligned = n.environment.startsWith(QLatin1String("align"))
            || n.environment == QLatin1String("split") || n.environment.startsWith(QLatin1String("gather"));
        const qreal stretch = cases ? 1.2 : 1.0;
        const qreal strutH = 0.7 * 1.2 * stretch * em, strutD = 0.3 * 1.2 * stretch * em;
        const qreal jot = aligned ? 0.3 * em : 0;

        std::size_t cols = n.columns.size();
        for (const auto& r : n.rows)
            cols = std::max(cols, r.size());
        std::vector<std::vector<Box>> boxes(n.rows.size());
        std::vector<qreal> colW(cols, 0), rowH(n.rows.size(), strutH), rowD(n.rows.size(), strutD);
        for (std::size_t i = 0; i < n.rows.size(); ++i) {
            for (std::size_t j = 0; j < n.rows[i].size(); ++j) {
                boxes[i].push_back(list(n.rows[i][j], cell));
                const Box& b = boxes[i].back();
                colW[j] = std::max(colW[j], b.w);
                rowH[i] = std::max(rowH[i], b.h);
                rowD[i] = std::max(rowD[i], b.d);
            }
            rowD[i] += jot;
        }
        const qreal ruleW = 0.04 * em;
        const qreal barGap = 0.2 * em;
        const qreal outer = n.size == 1 ? 0.5 * em : 0;
        // Column positions, with room for vertical rules between columns.
        std::vector<qreal> colX(cols, 0);
        std::vector<qreal> barX;
        qreal x = 0;
        for (std::size_t j = 0; j < cols; ++j) {
            const MathColumn col = j < n.columns.size() ? n.columns[j] : MathColumn{};
            const qreal gap = j == 0 ? outer : (col.gapBefore >= 0 ? col.gapBefore : n.amount) * em;
            x += gap / 2;
            for (int b = 0; b < col.barsBefore; ++b) {
                barX.push_back(x);
                x += ruleW + (b + 1 < col.barsBefore ? barGap : 0);
            }
            x += gap / 2;
            colX[j] = x;
            x += colW[j];
        }
        x += outer / 2;
        for (int b = 0; b < n.trailingBars; ++b) {
            barX.push_back(x);
            x += ruleW + (b + 1 < n.trailingBars ? barGap : 0);
        }
        x += outer / 2;
        const qreal width = x;

        qreal totalH = 0;
        for (std::size_t i = 0; i < n.rows.size(); ++i)
            totalH += rowH[i] + rowD[i] + (i < n.rowGaps.size() ? n.rowGaps[i] * em : 0);
        const qreal top = -(totalH / 2 + kAxis * em);
        Box body;
        body.w = width;
        body.h = -top;
        body.d = top + totalH;
        qreal y = top;
        for (std::size_t i = 0; i < n.rows.size(); ++i) {
            if (i < n.hlinesBefore.size())
                for (int k = 0; k < n.hlinesBefore[i]; ++k)
                    body.add(rule(0, y - ruleW / 2 + k * 0.2 * em, width, ruleW, ctx.color), 0, 0);
            const qreal baseline = y + rowH[i];
            for (std::size_t j = 0; j < boxes[i].size(); ++j) {
                const Box& b = boxes[i][j];
                const char align = j < n.columns.size() ? n.columns[j].align : 'c';
                const qreal cx = align == 'l' ? colX[j] : align == 'r' ? colX[j] + colW[j] - b.w
                                                                      : colX[j] + (colW[j] - b.w) / 2;
                body.add(b, cx, baseline);
            }
            y = baseline + rowD[i] + (i < n.rowGaps.size() ? n.rowGaps[i] * em : 0);
        }
        if (n.hlinesBefore.size() > n.rows.size())
            for (int k = 0; k < n.hlinesBefore[n.rows.size()]; ++k)
                body.add(rule(0, y - ruleW / 2 - k * 0.2 * em, width, ruleW, ctx.color), 0, 0);
        for (qreal bx : barX)
            body.add(rule(bx, top, ruleW, totalH, ctx.color), 0, 0);
        if (!n.code && !n.code2)
            return body;
        const qreal axis = kAxis * em;
        const qreal maxDist = std::max(body.h - axis, body.d + axis);
        const qreal total = std::max(2 * maxDist * kDelimiterFactor, 2 * maxDist - kDelimiterShortfall * em);
        Box left = delimiter(n.code, total, ctx);
        Box right = delimiter(n.code2, total, ctx);
        return joinDelimited(std::move(left), std::move(body), std::move(right));
    }
};

} // namespace

MathBox layoutMath(const MathList& list, const MathLayoutOptions& options, MathFonts& fonts)
{
    Ctx ctx;
    ctx.style = options.style;
    ctx.color = options.color.rgba();
    ctx.basePx = options.pixelSize;
    Layout layout(fonts);
    Box box = layout.list(list, ctx);

    // Group glyphs into one run per face, size and colour: few draw calls when painting.
    struct RunKey {
        MathFace face;
        float px;
        QRgb color;
        bool operator<(const RunKey& o) const
        {
            return std::tie(face, px, color) < std::tie(o.face, o.px, o.color);
        }
    };
    std::map<RunKey, std::pair<QList<quint32>, QList<QPointF>>> grouped;
    std::vector<MathBox::Rule> rules;
    std::vector<MathBox::Stroke> strokes;
    for (const Item& it : box.items) {
        switch (it.type) {
        case Item::Glyph: {
            auto& [glyphs, positions] = grouped[RunKey{it.face, it.px, it.color}];
            glyphs.push_back(it.glyph);
            positions.push_back(it.pos);
            break;
        }
        case Item::Rect: rules.push_back({it.rect, it.color}); break;
        case Item::Path: strokes.push_back({it.path->translated(it.pos), it.color, it.stroke}); break;
        }
    }
    std::vector<MathBox::Run> runs;
    runs.reserve(grouped.size());
    for (auto& [key, value] : grouped) {
        QGlyphRun run;
        run.setRawFont(fonts.rawFont(key.face, key.px));
        run.setGlyphIndexes(value.first);
        run.setPositions(value.second);
        runs.push_back({std::move(run), key.color});
    }
    return MathBox(box.w, box.h, box.d, std::move(runs), std::move(rules), std::move(strokes));
}

} // namespace zn
