#include "widgets/rich_editor/rich_doc_stylesheet.h"

#include "core/editor/codec/text_style_helpers.h"
#include "core/editor/kx_table_node.h"
#include "core/editor/text_style_attributions.h"
#include "core/editor_shell/editor_typography.h"
#include "utils/color_utils.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace zn {

namespace {

QColor argb(quint32 v) { return QColor::fromRgba(v); }

QColor withOpacity(QColor c, qreal opacity)
{
    c.setAlphaF(float(opacity));
    return c;
}

QColor hexOr(const QString& hex, const QColor& fallback)
{
    if (hex.trimmed().isEmpty())
        return fallback;
    const QColor c = colorFromHexText(hex);
    return c.isValid() ? c : fallback;
}

bool hasStyleId(const AttributionSet& set, QLatin1String id)
{
    for (const auto& a : set)
        if (a->id() == id)
            return true;
    return false;
}

template <typename T>
const T* firstOf(const AttributionSet& set)
{
    for (const auto& a : set)
        if (const auto* t = dynamic_cast<const T*>(a.get()))
            return t;
    return nullptr;
}

// A marker attribution covering at least one character of the paragraph.
bool hasMarker(const DocumentNode& node, QLatin1String id)
{
    const auto* p = dynamic_cast<const ParagraphNode*>(&node);
    if (!p)
        return false;
    const AttributedText& t = p->text();
    const auto spans = t.getAttributionSpansInRange([id](const Attribution& a) { return isNamedAttr(a, id); }, 0,
                                                    std::max(0, t.length() - 1));
    return !spans.empty();
}

bool firstCharHas(const DocumentNode& node, QLatin1String id)
{
    const auto* p = dynamic_cast<const ParagraphNode*>(&node);
    if (!p || p->text().isEmpty())
        return false;
    for (const auto& a : p->text().getAllAttributionsAt(0))
        if (isNamedAttr(*a, id))
            return true;
    return false;
}

bool isParagraph(const DocumentNode& n) { return dynamic_cast<const ParagraphNode*>(&n) != nullptr; }
QString textOf(const DocumentNode& n)
{
    const auto* t = dynamic_cast<const TextNode*>(&n);
    return t ? t->text().toPlainText() : QString();
}

void hide(TextStyle& s)
{
    s.fontSize = 0.001;
    s.lineHeight = 0;
    s.letterSpacing = 0;
    s.color = Qt::transparent;
}

QString linkTargetKey(const QString& target)
{
    QString t = target.toLower();
    const int hash = t.indexOf(QLatin1Char('#'));
    if (hash > 0)
        t = t.left(hash);
    return t;
}

bool isLegacyFenceLine(const DocumentNode& n)
{
    if (!isParagraph(n))
        return false;
    static const QRegularExpression fence(QStringLiteral("^\\s*```"));
    return n.metadata().string(node_keys::kxBlockType) == QLatin1String("code_block")
           || fence.match(textOf(n)).hasMatch() || hasMarker(n, QLatin1String("code_block"));
}

bool isLegacyTableLine(const DocumentNode& n)
{
    if (!isParagraph(n) || hasMarker(n, QLatin1String("code_block"))
        || n.metadata().string(node_keys::kxBlockType) == QLatin1String("code_block"))
        return false;
    static const QRegularExpression bar(QStringLiteral("^\\s*\\|"));
    return bar.match(textOf(n)).hasMatch() || hasMarker(n, QLatin1String("table_line"));
}

std::optional<qint64> storedHeadingLevel(const DocumentNode& n)
{
    bool ok = false;
    const qint64 v = n.metadata().value(QStringLiteral("kxHeadingLevel")).toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

} // namespace

bool RichDocStyleInputs::sameStylesheetKeys(const RichDocStyleInputs& o) const
{
    return fontFamily == o.fontFamily && fontSize == o.fontSize && lineHeight == o.lineHeight
           && fontColorHex == o.fontColorHex && paperColorHex == o.paperColorHex && ligatures == o.ligatures
           && textAlign == o.textAlign && lined == o.lined && onSurface == o.onSurface
           && lowerTitles == o.lowerTitles;
}

TextStyle richDocBaseParagraphStyle(const RichDocStyleInputs& in)
{
    TextStyle b;
    b.color = richDocTextColor(in);
    b.fontSize = in.fontSize;
    b.letterSpacing = 0;
    b.lineHeight = in.lineHeight;
    b.fontFamily = in.fontFamily.trimmed().isEmpty() ? QStringLiteral("zindlenotesSans") : in.fontFamily;
    return b;
}

QColor richDocInkForPaper(const QString& paperColorHex)
{
    return argb(KXgetHighContrastInkColor(KXcolorWithFallback(paperColorHex, 0xFFFFFFFF)));
}

QColor richDocTextColor(const RichDocStyleInputs& in) { return hexOr(in.fontColorHex, richDocInkForPaper(in.paperColorHex)); }

QColor richDocPaperColor(const QString& paperColorHex, const QColor& themeSurface)
{
    return paperColorHex.trimmed().isEmpty() ? themeSurface : argb(KXcolorFromHex(paperColorHex));
}

QColor richDocLinkColor(const QString& fontColorHex, const QString& paperColorHex)
{
    const QColor text = hexOr(fontColorHex, Qt::black);
    return argb(KXcomputeAdaptiveLinkColor(text.rgba(), KXcolorWithFallback(paperColorHex, 0xFFFFFFFF)));
}

QColor richDocSelectionColor(const QString& paperColorHex, const QString& fontColorHex)
{
    const QColor ink = hexOr(fontColorHex, richDocInkForPaper(paperColorHex));
    return withOpacity(ink, selectionOpacityForPaper(KXcolorWithFallback(paperColorHex, 0xFFFFFFFF)));
}

LineMetrics measureBodyLine(const QString& fontFamily, qreal size, qreal lineHeight)
{
    QFont font(fontFamily.trimmed().isEmpty() ? QStringLiteral("zindlenotesSans") : fontFamily);
    font.setPixelSize(std::max(1, int(std::lround(size))));
    const QFontMetricsF fm(font);
    // The height factor applies to the whole line; the extra leading is shared above and below.
    const qreal natural = fm.ascent() + fm.descent();
    const qreal height = size * lineHeight;
    if (!(natural > 0))
        return {height, 0.8 * size};
    const qreal extra = height - natural;
    return {height, fm.ascent() + extra * fm.ascent() / natural};
}

std::optional<AttributedText> italicBoundarySpacing(const DocumentNode& node, const AttributedText& text)
{
    if (!dynamic_cast<const ParagraphNode*>(&node) || text.length() == 0)
        return std::nullopt;
    std::vector<int> ends;
    for (const auto& span : text.spans().spans())
        if (span.attribution && span.attribution->id() == QLatin1String("italics") && span.end < text.length() - 1)
            ends.push_back(span.end);
    if (ends.empty())
        return std::nullopt;
    AttributedText marked = text;
    static const AttributionPtr marker = NamedAttribution::get(QStringLiteral("_kx_italic_trailing"));
    for (const int end : ends)
        marked.addAttribution(marker, end, end);
    return marked;
}

Stylesheet buildRichDocStylesheet(const RichDocStyleInputs& in)
{
    const Stylesheet defaults = defaultStylesheet();
    Stylesheet sheet = defaults;
    sheet.rules.clear();

    const TextStyle base = richDocBaseParagraphStyle(in);
    const BodyMetrics body{base.fontSize.value_or(in.fontSize), base.lineHeight.value_or(1.6)};
    const qreal S = body.size;
    const qreal M = body.line();
    const QColor T = base.color.value_or(Qt::black);
    const bool lined = in.lined;
    const QColor ink = hexOr(in.fontColorHex, richDocInkForPaper(in.paperColorHex));
    const QColor selection = richDocSelectionColor(in.paperColorHex, in.fontColorHex);
    const QColor link = richDocLinkColor(in.fontColorHex, in.paperColorHex);
    const QColor onSurface = in.onSurface;
    Qt::Alignment baseAlign = Qt::AlignLeft;
    if (in.textAlign == QLatin1String("justify"))
        baseAlign = Qt::AlignJustify;
    else if (in.textAlign == QLatin1String("center"))
        baseAlign = Qt::AlignHCenter;
    else if (in.textAlign == QLatin1String("right"))
        baseAlign = Qt::AlignRight;

    TextStyle code = base;
    code.fontFamily = QStringLiteral("monospace");
    code.fontSize = 0.95 * S;
    code.lineHeight = 1.4;

    auto add = [&](QString type, std::function<bool(const DocumentNode&)> where,
                   std::function<void(StyleProperties&, const StyleContext&)> fill) {
        StyleRule r;
        r.blockType = std::move(type);
        if (where)
            r.where = [where](const StyleContext& c) { return where(c.node); };
        r.compute = [fill](const StyleContext& c) {
            StyleProperties p;
            fill(p, c);
            return p;
        };
        sheet.rules.push_back(std::move(r));
    };
    const QString para = QStringLiteral("paragraph");

    // 1: tables and images are as wide as the page.
    add({}, [](const DocumentNode& n) { return dynamic_cast<const KXTableNode*>(&n) || dynamic_cast<const ImageNode*>(&n); },
        [](StyleProperties& p, const StyleContext&) { p.maxWidth = std::numeric_limits<qreal>::infinity(); });
    // 2: a legacy rule line drawn as a thin underline.
    add(para, [](const DocumentNode& n) { return !textOf(n).isEmpty() && hasMarker(n, QLatin1String("hr_line")); },
        [=](StyleProperties& p, const StyleContext&) {
            TextStyle t = base;
            t.color = Qt::transparent;
            t.fontSize = 1.0;
            t.lineHeight = 1.0;
            // No underline: under seven 1-pixel characters it showed as a stray dash left of
            // the rule the paragraph's border draws.
            p.textStyle = t;
            p.minHeight = M;
            p.paddingTop = lined ? 0 : 10;
            p.paddingBottom = lined ? 0 : 10;
        });
    // 3: quotes.
    add(QStringLiteral("blockquote"), {}, [=](StyleProperties& p, const StyleContext&) {
        p.backgroundColor = withOpacity(T, 0.035);
        p.borderRadius = 6;
        p.setPadding(12, 12, lined ? 0 : 8, lined ? 0 : 8);
        p.maxWidth = std::numeric_limits<qreal>::infinity();
    });
    // 4: code blocks.
    add(QStringLiteral("code_block"), {}, [=](StyleProperties& p, const StyleContext&) {
        p.textStyle = code;
        p.caretColor = ink;
        p.selectionColor = selection;
    });
    // 5: paragraphs are as wide as the page.
    add(para, {}, [](StyleProperties& p, const StyleContext&) {
        p.paddingLeft = 0;
        p.paddingRight = 0;
        p.maxWidth = std::numeric_limits<qreal>::infinity();
    });
    // 6..16: the framework's defaults.
    for (const auto& r : defaults.rules)
        sheet.rules.push_back(r);
    // 17: quote text.
    add(QStringLiteral("blockquote"), {}, [=](StyleProperties& p, const StyleContext&) {
        TextStyle t = base;
        t.color = withOpacity(T, 0.9);
        t.fontWeight = 400;
        p.textStyle = t;
    });
    // 18: tables take no padding.
    add({}, [](const DocumentNode& n) { return dynamic_cast<const KXTableNode*>(&n) != nullptr; },
        [](StyleProperties& p, const StyleContext&) { p.setPadding(0, 0, 0, 0); });
    // 19, 21, 22: body text, list items and tasks.
    auto bodyRule = [=](qreal topFactor) {
        return [=](StyleProperties& p, const StyleContext& c) {
            p.textStyle = base;
            p.minHeight = M;
            p.paddingLeft = 0;
            p.paddingRight = 0;
            p.paddingTop = lined ? 0 : topFactor * S;
            p.maxWidth = std::numeric_limits<qreal>::infinity();
            if (!c.node.metadata().contains(QStringLiteral("textAlign")))
                p.textAlign = baseAlign;
            p.caretColor = ink;
            p.selectionColor = selection;
        };
    };
    add(para, {}, bodyRule(0.375));
    // 20: code block spacing.
    add(QStringLiteral("code_block"), {}, [=](StyleProperties& p, const StyleContext&) {
        p.textStyle = code;
        p.paddingTop = lined ? 0 : 0.75 * S;
        p.caretColor = ink;
        p.selectionColor = selection;
    });
    add(QStringLiteral("listItem"), {}, bodyRule(0.125));
    add(QStringLiteral("task"), {}, bodyRule(0.125));
    // 23: headings keep whole lines above and below them.
    add(para, {}, [=](StyleProperties& p, const StyleContext& c) {
        if (!isParagraph(c.node))
            return;
        const auto level = paragraphHeadingLevel(storedHeadingLevel(c.node), textOf(c.node));
        if (!level)
            return;
        const auto [top, bottom] = headingPadding(*level, body, lined);
        p.paddingTop = top;
        p.paddingBottom = bottom;
    });
    // 24: legacy quote lines.
    add(para, [](const DocumentNode& n) { return hasMarker(n, QLatin1String("blockquote")); },
        [=](StyleProperties& p, const StyleContext&) {
            p.setPadding(0.5 * M, 0.3 * M, M, lined ? M : 1.5 * M);
            TextStyle t = base;
            t.color = withOpacity(T, 0.9);
            p.textStyle = t;
            p.minHeight = S * body.lineHeight;
        });
    // 25: legacy fenced code lines.
    add(para, isLegacyFenceLine, [=](StyleProperties& p, const StyleContext&) {
        p.maxWidth = std::numeric_limits<qreal>::infinity();
        p.setPadding(16, 16, lined ? 0 : 10, lined ? 0 : 10);
        p.backgroundColor = withOpacity(T, 0.1);
        p.borderRadius = 10;
        p.textStyle = code;
        p.minHeight = M;
    });
    // 26: legacy pipe-table lines.
    add(para, isLegacyTableLine, [=](StyleProperties& p, const StyleContext& c) {
        static const QRegularExpression separator(QStringLiteral("\\|\\s*---\\s*\\|"));
        const TextStyle fresh = richDocBaseParagraphStyle(in);
        const QColor C = fresh.color.value_or(Qt::gray);
        p.setPadding(12, 12, lined ? 0 : 2, lined ? 0 : 2);
        p.backgroundColor = withOpacity(C, 0.03);
        if (separator.match(textOf(c.node)).hasMatch()) {
            p.bottomBorderColor = withOpacity(C, 0.2);
            p.bottomBorderWidth = 1;
        }
        TextStyle t = fresh;
        t.fontFamily = QStringLiteral("monospace");
        t.fontSize = 0.95 * fresh.fontSize.value_or(S);
        t.lineHeight = 1.4;
        p.textStyle = t;
    });
    // 27: display formulas; a lone "$$" line is dimmed.
    add(para, [](const DocumentNode& n) { return hasMarker(n, QLatin1String("latex_block")); },
        [=](StyleProperties& p, const StyleContext& c) {
            p.setPadding(16, 16, 0, 0);
            p.backgroundColor = withOpacity(T, 0.04);
            p.borderRadius = 4;
            TextStyle t = code;
            t.color = kxTrim(textOf(c.node)) == QLatin1String("$$") ? withOpacity(T, 0.6) : T;
            p.textStyle = t;
            p.minHeight = M;
        });
    // 28: a rule paragraph is a 2-pixel line.
    add(para, [](const DocumentNode& n) { return firstCharHas(n, QLatin1String("hr_line")); },
        [=](StyleProperties& p, const StyleContext&) {
            p.maxWidth = std::numeric_limits<qreal>::infinity();
            TextStyle t;
            t.color = Qt::transparent;
            t.fontSize = 1.0;
            t.lineHeight = 1.0;
            p.textStyle = t;
            p.minHeight = 2.0;
            p.paddingTop = lined ? 0 : 8;
            p.paddingBottom = lined ? 0 : 8;
            p.bottomBorderColor = withOpacity(onSurface, 0.4);
            p.bottomBorderWidth = 2;
        });
    // 29: image captions sit tight under their image.
    add(para, [](const DocumentNode& n) { return n.metadata().string(node_keys::kxBlockType) == QLatin1String("image_caption"); },
        [](StyleProperties& p, const StyleContext&) {
            p.paddingTop = 0;
            p.paddingBottom = 0;
            p.minHeight = 0;
        });

    const auto titles = in.lowerTitles ? in.lowerTitles : std::make_shared<const QSet<QString>>();
    const QColor fontColor = hexOr(in.fontColorHex, Qt::black);
    const quint32 paperForHighlight = KXcolorWithFallback(in.paperColorHex, 0xFFFFFFFF);
    auto inlineStyler = [=](const AttributionSet& set, const TextStyle& passed) {
        TextStyle s = defaultInlineStyle(set, base.merged(passed));
        // The framework's default link colour gives way to the adaptive one below.
        if (hasStyleId(set, QLatin1String("_kx_italic_trailing")))
            s.letterSpacing = 4.0;
        if (hasStyleId(set, QLatin1String("quote_content"))) {
            s.background = withOpacity(T, 0.06);
            s.color = withOpacity(s.color.value_or(T), 0.8);
            s.fontSize = 0.95 * S;
        }
        for (const char* id : {"header_prefix", "h1_prefix", "h2_prefix", "h3_prefix", "h4_prefix", "h5_prefix", "h6_prefix"})
            if (hasStyleId(set, QLatin1String(id))) {
                hide(s);
                s.color.reset();
            }
        for (int level = 1; level <= 6; ++level) {
            const QString bodyId = QStringLiteral("h%1_body").arg(level);
            if (std::none_of(set.begin(), set.end(), [&](const AttributionPtr& a) { return a->id() == bodyId; }))
                continue;
            const qreal size = headingSize(level, body);
            s.fontSize = size;
            s.lineHeight = headingLineHeight(level, body, lined);
            static constexpr int kWeights[] = {800, 700, 700, 700, 700, 600};
            static constexpr qreal kSpacing[] = {-0.02, -0.01, 0, 0, 0.08};
            s.fontWeight = kWeights[level - 1];
            s.letterSpacing = level <= 5 ? kSpacing[level - 1] * size : 0.1 * S;
            break;
        }
        if (hasStyleId(set, QLatin1String("inline_code"))) {
            s.fontFamily = QStringLiteral("monospace");
            s.background = withOpacity(s.color.value_or(T), 0.08);
            s.letterSpacing = 0.2;
        }
        if (hasStyleId(set, QLatin1String("math_inline"))) {
            s.color = Qt::transparent;
            return s;
        }
        for (const char* id : {"inline_code_marker", "code_fence_marker", "quote_prefix"})
            if (hasStyleId(set, QLatin1String(id)))
                hide(s);
        if (firstOf<LinkAttribution>(set)) {
            s.color = link;
            s.underline = true;
            s.decorationColor = withOpacity(link, 0.5);
        }
        if (hasStyleId(set, QLatin1String("superscript")) || hasStyleId(set, QLatin1String("subscript"))) {
            // The span keeps its room in the line; the overlay layer draws its text raised or lowered.
            s.fontSize = 0.65 * s.fontSize.value_or(S);
            s.color = Qt::transparent;
            s.verticalAlignment = QTextCharFormat::AlignNormal;
        }
        for (const auto& a : set)
            if (const auto* w = dynamic_cast<const WikiLinkAttribution*>(a.get())) {
                const bool known = titles->contains(linkTargetKey(w->target()));
                s.color = link;
                s.underline = true;
                s.decorationColor = withOpacity(link, known ? 0.5 : 0.35);
                s.fontWeight = 500;
            }
        if (const auto* h = firstOf<KxHighlightAttribution>(set)) {
            const QColor c = colorFromHexText(h->color());
            if (c.isValid())
                s.background = argb(KXadaptiveHighlightBg(c.rgba(), paperForHighlight));
        }
        if (const auto* c = firstOf<KxTextColorAttribution>(set)) {
            const QColor col = colorFromHexText(c->color());
            if (col.isValid())
                s.color = col;
        }
        if (const auto* f = firstOf<KxFontSizeAttribution>(set))
            if (std::isfinite(f->scale()) && f->scale() > 0)
                s.fontSize = passed.fontSize.value_or(S) * f->scale();
        if (firstOf<WikiSyntaxAttribution>(set) || hasStyleId(set, QLatin1String("inline_code_marker")))
            hide(s);
        return s;
    };
    // The colour pass: plain text is always in the host's text colour; links to notes that
    // do not exist are faded.
    sheet.inlineStyler = [=](const AttributionSet& set, const TextStyle& passed) {
        TextStyle s = inlineStyler(set, passed);
        const bool transparent = s.color && s.color->alpha() == 0;
        const bool coloured = firstOf<KxTextColorAttribution>(set) || firstOf<LinkAttribution>(set)
                              || firstOf<WikiLinkAttribution>(set);
        if (!transparent && !coloured)
            s.color = fontColor;
        if (firstOf<WikiSyntaxAttribution>(set))
            hide(s);
        if (!firstOf<KxTextColorAttribution>(set))
            for (const auto& a : set)
                if (const auto* w = dynamic_cast<const WikiLinkAttribution*>(a.get());
                    w && !titles->contains(linkTargetKey(w->target())))
                    s.color = s.color ? withOpacity(*s.color, s.color->alphaF() * 0.65) : QColor(fontColor.red(), fontColor.green(), fontColor.blue(), 153);
        return s;
    };
    sheet.selectionColor = selection;
    sheet.caretColor = ink;
    sheet.exactLineHeights = lined;
    sheet.displayText = italicBoundarySpacing;
    return sheet;
}

} // namespace zn
