#include "widgets/rich_doc_editor/editor_styles.h"

#include "core/editor/text_style_attributions.h"

namespace zn {

namespace {

template <typename T>
void take(std::optional<T>& into, const std::optional<T>& from)
{
    if (from)
        into = from;
}

bool hasId(const AttributionSet& set, const char* id) { return set.containsId(QLatin1String(id)); }

} // namespace

TextStyle TextStyle::merged(const TextStyle& o) const
{
    TextStyle r = *this;
    take(r.fontFamily, o.fontFamily);
    take(r.fontSize, o.fontSize);
    take(r.fontWeight, o.fontWeight);
    take(r.italic, o.italic);
    take(r.underline, o.underline);
    take(r.strikeOut, o.strikeOut);
    take(r.color, o.color);
    take(r.background, o.background);
    take(r.lineHeight, o.lineHeight);
    take(r.letterSpacing, o.letterSpacing);
    take(r.verticalAlignment, o.verticalAlignment);
    take(r.decorationColor, o.decorationColor);
    return r;
}

QFont TextStyle::toFont(const QFont& fallback) const
{
    QFont f = fallback;
    if (fontFamily)
        f.setFamilies({*fontFamily});
    if (fontSize && *fontSize > 0)
        f.setPixelSize(std::max(1, qRound(*fontSize)));
    if (fontWeight)
        f.setWeight(QFont::Weight(std::clamp(*fontWeight, 100, 900)));
    if (italic)
        f.setItalic(*italic);
    if (underline)
        f.setUnderline(*underline);
    if (strikeOut)
        f.setStrikeOut(*strikeOut);
    if (letterSpacing)
        f.setLetterSpacing(QFont::AbsoluteSpacing, *letterSpacing);
    return f;
}

QTextCharFormat TextStyle::toCharFormat(const QFont& fallback) const
{
    QTextCharFormat fmt;
    fmt.setFont(toFont(fallback), QTextCharFormat::FontPropertiesAll);
    if (color)
        fmt.setForeground(*color);
    if (background)
        fmt.setBackground(*background);
    if (verticalAlignment)
        fmt.setVerticalAlignment(*verticalAlignment);
    if (decorationColor)
        fmt.setUnderlineColor(*decorationColor);
    return fmt;
}

QString blockTypeName(const DocumentNode& node)
{
    if (dynamic_cast<const ParagraphNode*>(&node)) {
        const auto a = node.metadata().attribution(node_keys::blockType);
        return a ? a->id() : QStringLiteral("paragraph");
    }
    return node.nodeType();
}

bool StyleRule::matches(const StyleContext& c) const
{
    if (!blockType.isEmpty() && blockType != c.blockType)
        return false;
    if (firstOnly && c.index != 0)
        return false;
    if (lastOnly && c.index != c.document.nodeCount() - 1)
        return false;
    if (!afterBlockType.isEmpty()) {
        if (c.index <= 0)
            return false;
        if (blockTypeName(*c.document.nodeAt(c.index - 1)) != afterBlockType)
            return false;
    }
    return !where || where(c);
}

BlockStyle Stylesheet::resolve(const StyleContext& context) const
{
    BlockStyle style;
    StyleProperties first; // first-rule-wins properties
    for (const auto& rule : rules) {
        if (!rule.matches(context))
            continue;
        const StyleProperties p = rule.compute ? rule.compute(context) : rule.properties;
        if (p.textStyle)
            style.textStyle = style.textStyle.merged(*p.textStyle);
        if (p.paddingLeft)
            style.padding.setLeft(*p.paddingLeft);
        if (p.paddingRight)
            style.padding.setRight(*p.paddingRight);
        if (p.paddingTop)
            style.padding.setTop(*p.paddingTop);
        if (p.paddingBottom)
            style.padding.setBottom(*p.paddingBottom);
        auto keepFirst = [](auto& into, const auto& from) {
            if (!into && from)
                into = from;
        };
        keepFirst(first.maxWidth, p.maxWidth);
        keepFirst(first.minHeight, p.minHeight);
        keepFirst(first.backgroundColor, p.backgroundColor);
        keepFirst(first.borderRadius, p.borderRadius);
        keepFirst(first.bottomBorderColor, p.bottomBorderColor);
        keepFirst(first.bottomBorderWidth, p.bottomBorderWidth);
        keepFirst(first.caretColor, p.caretColor);
        keepFirst(first.selectionColor, p.selectionColor);
        keepFirst(first.textAlign, p.textAlign);
    }
    if (first.maxWidth)
        style.maxWidth = *first.maxWidth;
    style.minHeight = first.minHeight.value_or(0);
    style.backgroundColor = first.backgroundColor;
    style.borderRadius = first.borderRadius.value_or(0);
    style.bottomBorderColor = first.bottomBorderColor;
    style.bottomBorderWidth = first.bottomBorderWidth.value_or(0);
    style.caretColor = first.caretColor;
    style.selectionColor = first.selectionColor;
    // A block's own alignment wins over the sheet's.
    const QString align = context.node.metadata().string(node_keys::textAlign);
    if (align == QLatin1String("center"))
        style.textAlign = Qt::AlignHCenter;
    else if (align == QLatin1String("right"))
        style.textAlign = Qt::AlignRight;
    else if (align == QLatin1String("justify"))
        style.textAlign = Qt::AlignJustify;
    else
        style.textAlign = first.textAlign.value_or(Qt::AlignLeft);
    style.exactLineHeight = exactLineHeights;
    style.displayText = displayText;
    return style;
}

Stylesheet defaultStylesheet()
{
    Stylesheet sheet;
    auto rule = [&](QString type, auto fill) {
        StyleRule r;
        r.blockType = std::move(type);
        fill(r.properties);
        sheet.rules.push_back(std::move(r));
        return &sheet.rules.back();
    };
    rule({}, [](StyleProperties& p) {
        p.maxWidth = 640;
        p.paddingLeft = 24;
        p.paddingRight = 24;
        TextStyle t;
        t.color = QColor(Qt::black);
        t.fontSize = 18;
        t.lineHeight = 1.4;
        p.textStyle = t;
    });
    const std::pair<const char*, std::pair<qreal, qreal>> headers[] = {
        {"header1", {40, 38}}, {"header2", {32, 26}}, {"header3", {28, 22}}};
    for (const auto& [id, v] : headers) {
        rule(QString::fromLatin1(id), [v = v](StyleProperties& p) {
            p.paddingTop = v.first;
            TextStyle t;
            t.color = QColor(0xFF333333u);
            t.fontSize = v.second;
            t.fontWeight = 700;
            p.textStyle = t;
        });
    }
    rule(QStringLiteral("paragraph"), [](StyleProperties& p) { p.paddingTop = 24; });
    for (const char* h : {"header1", "header2", "header3"}) {
        auto* r = rule(QStringLiteral("paragraph"), [](StyleProperties& p) { p.paddingTop = 0; });
        r->afterBlockType = QString::fromLatin1(h);
    }
    rule(QStringLiteral("listItem"), [](StyleProperties& p) { p.paddingTop = 24; });
    rule(QStringLiteral("task"), [](StyleProperties& p) { p.paddingTop = 24; });
    rule(QStringLiteral("blockquote"), [](StyleProperties& p) {
        TextStyle t;
        t.color = QColor(Qt::gray);
        t.fontSize = 20;
        t.fontWeight = 700;
        t.lineHeight = 1.4;
        p.textStyle = t;
    });
    rule(QStringLiteral("code_block"), [](StyleProperties& p) {
        TextStyle t;
        t.fontFamily = QStringLiteral("monospace");
        t.fontSize = 16;
        t.lineHeight = 1.4;
        p.textStyle = t;
        p.backgroundColor = QColor(0, 0, 0, 18);
        p.borderRadius = 6;
        p.setPadding(40, 40, 24, 12);
    });
    {
        // Atomic blocks (rules, images, hosted widgets) keep a little air around them.
        StyleRule atomic;
        atomic.where = [](const StyleContext& c) { return dynamic_cast<const TextNode*>(&c.node) == nullptr; };
        atomic.properties.paddingTop = 12;
        atomic.properties.paddingBottom = 12;
        sheet.rules.push_back(std::move(atomic));
    }
    rule(QStringLiteral("blockquote"), [](StyleProperties& p) { p.paddingTop = 16; });
    {
        StyleRule last;
        last.lastOnly = true;
        last.properties.paddingBottom = 96;
        sheet.rules.push_back(std::move(last));
    }
    sheet.inlineStyler = defaultInlineStyle;
    return sheet;
}

TextStyle defaultInlineStyle(const AttributionSet& attributions, const TextStyle& base)
{
    TextStyle s = base;
    const qreal size = base.fontSize.value_or(18);
    if (hasId(attributions, "bold"))
        s.fontWeight = 700;
    if (hasId(attributions, "italics"))
        s.italic = true;
    if (hasId(attributions, "underline"))
        s.underline = true;
    if (hasId(attributions, "strikethrough"))
        s.strikeOut = true;
    if (hasId(attributions, "superscript"))
        s.verticalAlignment = QTextCharFormat::AlignSuperScript;
    else if (hasId(attributions, "subscript"))
        s.verticalAlignment = QTextCharFormat::AlignSubScript;
    if (hasId(attributions, "inline_code")) {
        s.fontFamily = QStringLiteral("monospace");
        QColor bg = base.color.value_or(Qt::black);
        bg.setAlphaF(0.08f);
        s.background = bg;
        s.letterSpacing = 0.2;
    }
    for (const auto& a : attributions) {
        if (const auto* link = dynamic_cast<const LinkAttribution*>(a.get())) {
            Q_UNUSED(link)
            s.color = QColor(0x1e, 0x88, 0xe5);
            s.underline = true;
        } else if (const auto* c = dynamic_cast<const KxTextColorAttribution*>(a.get())) {
            const QColor col = colorFromHexText(c->color());
            if (col.isValid())
                s.color = col;
        } else if (const auto* h = dynamic_cast<const KxHighlightAttribution*>(a.get())) {
            const QColor col = colorFromHexText(h->color());
            if (col.isValid())
                s.background = col;
        } else if (const auto* f = dynamic_cast<const KxFontSizeAttribution*>(a.get())) {
            if (std::isfinite(f->scale()) && f->scale() > 0)
                s.fontSize = size * f->scale();
        }
    }
    return s;
}

QColor colorFromHexText(const QString& text)
{
    QString hex = text.trimmed();
    hex.remove(QLatin1Char('#'));
    if (hex.size() == 3) {
        QString wide;
        for (QChar c : hex)
            wide += QString(2, c);
        hex = wide;
    }
    if (hex.size() == 6)
        hex.prepend(QStringLiteral("FF"));
    if (hex.size() != 8)
        return {};
    bool ok = false;
    const uint argb = hex.toUInt(&ok, 16);
    return ok ? QColor::fromRgba(argb) : QColor();
}

} // namespace zn
