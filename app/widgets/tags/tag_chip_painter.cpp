#include "widgets/tags/tag_chip_painter.h"

#include "utils/on_color.h"

#include <QFontMetricsF>
#include <QHash>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace zn {

namespace {

TagThemeTokens chipTokens(const TagChipSpec& spec)
{
    if (spec.tokens)
        return *spec.tokens;
    return spec.dense ? TagThemeTokens::dense() : TagThemeTokens::regular();
}

QColor chipAlpha(QColor c, double a)
{
    c.setAlphaF(float(std::clamp(a, 0.0, 1.0)));
    return c;
}

QColor chipHsl(double h, double s, double l)
{
    return QColor::fromHslF(float(std::clamp(h, 0.0, 1.0)), float(std::clamp(s, 0.0, 1.0)), float(std::clamp(l, 0.0, 1.0)));
}

double chipRadius(const TagStyle& s, double height)
{
    if (s.borderRadius)
        return std::min(*s.borderRadius, height / 2);
    switch (s.shape) {
        case PillShape::capsule:
            return height / 2;
        case PillShape::square:
            return 0;
        case PillShape::rounded:
            break;
    }
    return 6;
}

QFont tagChipFont(const TagChipSpec& spec, const TagStyle& s, const TagThemeTokens& t)
{
    QFont f = QGuiApplication::font();
    f.setPointSizeF(t.fontSize * s.fontScale.value_or(1.0) * 0.75);
    int weight = 500;
    if (s.fontWeight)
        weight = int(std::clamp<qint64>(*s.fontWeight / 100, 1, 9)) * 100;
    f.setWeight(QFont::Weight(weight));
    if (s.letterSpacing)
        f.setLetterSpacing(QFont::AbsoluteSpacing, *s.letterSpacing);
    f.setStrikeOut(spec.isCompleted && s.dynamic && s.dynamic->stateBased && s.dynamic->stateBased->completedStrikethrough);
    return f;
}

// A few material names as plain symbols; the rest draw nothing but keep their gap.
QString chipMaterialSymbol(const TagIcon& icon)
{
    static const QHash<QString, QString> symbols = {
        {"star", "\u2605"},     {"check", "\u2713"},    {"done", "\u2713"},      {"task", "\u2713"},
        {"alert", "!"},         {"warning", "\u26A0"},  {"clock", "\u25F7"},     {"schedule", "\u25F7"},
        {"heart", "\u2665"},    {"flag", "\u2691"},     {"bolt", "\u26A1"},      {"sun", "\u2600"},
        {"moon", "\u263E"},     {"music", "\u266A"},    {"code", "</>"},         {"book", "\u25A4"},
        {"work", "\u25A3"},     {"briefcase", "\u25A3"}, {"folder", "\u25A2"},   {"person", "\u25CF"},
        {"people", "\u2687"},   {"idea", "\u2739"},     {"lightbulb", "\u2739"}, {"leaf", "\u2618"},
        {"explore", "\u2316"},  {"compass", "\u2316"},  {"archive", "\u25A4"},   {"event", "\u25A6"},
        {"travel", "\u2708"},   {"money", "$"},         {"fitness", "\u2661"},   {"progress", "\u25D4"},
    };
    if (icon.glyphName().isEmpty())
        return {};
    return symbols.value(*icon.value);
}

QString chipLeadingText(const TagChipSpec& spec, const TagStyle& s, bool* isIcon)
{
    *isIcon = s.icon.type != TagIconType::none;
    if (*isIcon) {
        if (s.icon.type == TagIconType::emoji)
            return s.icon.value.value_or(QString());
        if (s.icon.type == TagIconType::material)
            return chipMaterialSymbol(s.icon);
        return {};
    }
    if (spec.count)
        return *spec.count < 100 ? QString::number(*spec.count) : QStringLiteral("99+");
    return {};
}

TagStyle chipOverrideSemantic(TagStyle s, SemanticColor c)
{
    s.semantic = c;
    s.colorHex.reset();
    return s;
}

} // namespace

QColor tagChipParseHex(const QString& text)
{
    QString hex = text;
    hex.remove(QLatin1Char('#'));
    if (hex.size() == 6)
        hex.prepend(QStringLiteral("FF"));
    bool ok = false;
    const qulonglong v = hex.toULongLong(&ok, 16);
    if (text.isEmpty() || !ok)
        return QColor::fromRgba(0xFF9E9E9E);
    return QColor::fromRgba(QRgb(v & 0xFFFFFFFFu));
}

TagProColors tagProColors(const QColor& color, bool dark)
{
    const double h = std::max(0.0, double(color.hslHueF()));
    const double s = color.hslSaturationF();
    const double l = color.lightnessF();
    if (dark)
        return {chipAlpha(color, 0.1), chipHsl(h, 0.7 * s, 0.85), chipHsl(h, 0.7 * s, 0.5)};
    if (l > 0.6)
        return {chipAlpha(color, 0.08), chipHsl(h, s, 0.35), chipHsl(h, s, 0.7)};
    return {chipAlpha(color, 0.08), color, chipAlpha(color, 0.4)};
}

TagChipResolved resolveTagChipStyle(const TagChipSpec& spec, const QDateTime& now)
{
    TagChipResolved out{spec.style, std::nullopt, false};
    const auto& dyn = spec.style.dynamic;
    if (!dyn || dyn->isEmpty())
        return out;
    if (dyn->timeBased && spec.deadline) {
        const qint64 remainingMs = now.msecsTo(*spec.deadline);
        const bool overdue = remainingMs < 0;
        const qint64 hoursLeft = remainingMs / 3600000;
        const bool urgent = !overdue && hoursLeft <= dyn->timeBased->urgentWithinHours.value_or(24);
        if (overdue && dyn->timeBased->overdueColor)
            out.style = chipOverrideSemantic(out.style, *dyn->timeBased->overdueColor);
        else if (urgent && dyn->timeBased->urgentColor)
            out.style = chipOverrideSemantic(out.style, *dyn->timeBased->urgentColor);
        out.pulse = dyn->timeBased->pulseWhenUrgent && (overdue || urgent);
    }
    if (dyn->stateBased && spec.isCompleted && dyn->stateBased->completedOpacity)
        out.opacity = dyn->stateBased->completedOpacity;
    if (dyn->hierarchyBased && spec.depth > 0 && dyn->hierarchyBased->depthDarkenPercent.value_or(0) > 0) {
        const QColor c = out.style.getPrimaryColor(spec.dark);
        const double l = std::clamp(c.lightnessF() - *dyn->hierarchyBased->depthDarkenPercent / 100 * spec.depth, 0.05, 0.95);
        out.style.colorHex = formatTagHex(chipHsl(std::max(0.0, double(c.hslHueF())), c.hslSaturationF(), l));
        out.style.semantic.reset();
    }
    return out;
}

QSizeF tagChipSize(const TagChipSpec& spec)
{
    const TagThemeTokens t = chipTokens(spec);
    const QFont font = tagChipFont(spec, spec.style, t);
    const QFontMetricsF fm(font);
    double w = t.paddingH * 2 + fm.horizontalAdvance(spec.label.trimmed());
    bool isIcon = false;
    if (spec.depth > 0 && spec.style.dynamic && spec.style.dynamic->hierarchyBased &&
        spec.style.dynamic->hierarchyBased->showDepthIndicator)
        w += 6;
    const QString leading = chipLeadingText(spec, spec.style, &isIcon);
    if (isIcon)
        w += t.iconSize + 4;
    else if (!leading.isEmpty())
        w += QFontMetricsF(font).horizontalAdvance(leading) * 0.8 + 12;
    if (spec.selectable && spec.selected)
        w += t.iconSize + 4;
    const double h = std::max(fm.height() * 1.0, t.iconSize) + t.paddingV * 2;
    return {std::ceil(w), std::ceil(h)};
}

void paintTagChip(QPainter* p, const QRectF& area, const TagChipSpec& spec, const QDateTime& now)
{
    const TagChipResolved resolved = resolveTagChipStyle(spec, now);
    const TagStyle& s = resolved.style;
    const TagThemeTokens t = chipTokens(spec);
    const bool dark = spec.dark;
    const QColor primary = s.getPrimaryColor(dark);
    const QSizeF natural = tagChipSize(spec);
    QRectF r(area.topLeft(), QSizeF(std::min(natural.width(), area.width()), natural.height()));
    const double radius = chipRadius(s, r.height());

    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const double opacity = resolved.opacity ? *resolved.opacity : s.opacity.value_or(1.0);
    if (opacity < 1)
        p->setOpacity(std::clamp(opacity, 0.0, 1.0));
    if (resolved.pulse)
        r.adjust(-1, -1, 1, 1);

    QBrush bg(Qt::transparent);
    QColor border = Qt::transparent;
    double borderWidth = 0;
    QColor text;
    bool base = true;
    switch (s.variant) {
        case PillVariant::filled:
            bg = spec.selected && dark ? QColor(primary.darker(160)) : primary;
            text = spec.selected ? (dark ? QColor(Qt::white) : QColor(Qt::white))
                                 : QColor::fromRgba(KXonColor(primary.rgba(), dark ? 0xFF121212 : 0xFFFFFFFF));
            break;
        case PillVariant::outlined:
            bg = spec.selected ? chipAlpha(primary, 0.15) : QColor(Qt::transparent);
            border = primary;
            borderWidth = s.borderWidth.value_or(1);
            text = primary;
            break;
        case PillVariant::soft: {
            const TagProColors pro = tagProColors(primary, dark);
            bg = spec.selected ? chipAlpha(primary, 0.25) : pro.bg;
            text = spec.selected ? primary : pro.text;
            break;
        }
        case PillVariant::ghost:
            bg = spec.selected ? chipAlpha(primary, 0.1) : QColor(Qt::transparent);
            text = primary;
            break;
        case PillVariant::glass:
            base = false;
            bg = chipAlpha(dark ? QColor(Qt::white) : primary, 0.1);
            border = chipAlpha(primary, 0.2);
            borderWidth = s.borderWidth.value_or(1);
            text = primary;
            break;
        case PillVariant::gradient: {
            base = false;
            QGradientStops stops;
            QStringList colors;
            GradientType type = GradientType::linear;
            double angle = 135;
            if (s.gradient) {
                colors = s.gradient->colors;
                type = s.gradient->type;
                angle = s.gradient->angle;
            } else {
                const QColor darker = chipHsl(std::max(0.0, double(primary.hslHueF())), primary.hslSaturationF(),
                                              std::clamp(primary.lightnessF() - 0.2, 0.0, 1.0));
                colors = {formatTagHex(primary), formatTagHex(darker)};
            }
            for (qsizetype i = 0; i < colors.size(); ++i) {
                const QColor c = parseTagHex(colors[i]).value_or(QColor::fromRgba(0xFF9E9E9E));
                stops.append({colors.size() == 1 ? 0.0 : double(i) / double(colors.size() - 1), c});
            }
            if (type == GradientType::radial) {
                QRadialGradient g(r.center(), std::min(r.width(), r.height()) / 2);
                g.setStops(stops);
                bg = g;
            } else {
                const auto [from, to] = gradientAlignmentPoints(angle);
                QLinearGradient g(r.center() + QPointF(from.x() * r.width() / 2, from.y() * r.height() / 2),
                                  r.center() + QPointF(to.x() * r.width() / 2, to.y() * r.height() / 2));
                g.setStops(stops);
                bg = g;
            }
            text = Qt::white;
            break;
        }
    }
    if (base) {
        if (s.bgHex)
            bg = tagChipParseHex(*s.bgHex);
        if (s.textHex)
            text = tagChipParseHex(*s.textHex);
    }
    // Glow and elevation: soft rings of the primary colour around the pill.
    const double glow = std::min(s.glowIntensity.value_or(0), 2.0);
    if (glow > 0) {
        for (int i = 3; i >= 1; --i) {
            p->setPen(Qt::NoPen);
            p->setBrush(chipAlpha(primary, std::min(1.0, 0.5 * glow) / (i + 1)));
            p->drawRoundedRect(r.adjusted(-i * 1.5 * glow, -i * 1.5 * glow, i * 1.5 * glow, i * 1.5 * glow), 8, 8);
        }
    }
    if (s.elevation && *s.elevation > 0 && s.variant != PillVariant::glass) {
        p->setPen(Qt::NoPen);
        p->setBrush(chipAlpha(primary, 0.3));
        p->drawRoundedRect(r.translated(0, std::min(*s.elevation, 6.0)), radius, radius);
    }
    p->setBrush(bg);
    p->setPen(borderWidth > 0 ? QPen(border, borderWidth) : QPen(Qt::NoPen));
    const double inset = borderWidth / 2;
    p->drawRoundedRect(r.adjusted(inset, inset, -inset, -inset), radius, radius);

    // Content: depth bar, leading icon or count, label, check mark.
    const QFont font = tagChipFont(spec, s, t);
    const QFontMetricsF fm(font);
    double x = r.left() + t.paddingH;
    const double cy = r.center().y();
    if (spec.depth > 0 && s.dynamic && s.dynamic->hierarchyBased && s.dynamic->hierarchyBased->showDepthIndicator) {
        p->setPen(Qt::NoPen);
        p->setBrush(chipAlpha(text, 0.3));
        p->drawRoundedRect(QRectF(x, cy - t.fontSize / 2, 2, t.fontSize), 1, 1);
        x += 6;
    }
    bool isIcon = false;
    const QString leading = chipLeadingText(spec, s, &isIcon);
    if (isIcon) {
        QFont iconFont = font;
        iconFont.setStrikeOut(false);
        iconFont.setPointSizeF(t.iconSize * 0.7);
        p->setFont(iconFont);
        p->setPen(s.icon.color ? tagChipParseHex(*s.icon.color) : text);
        p->drawText(QRectF(x, cy - t.iconSize / 2, t.iconSize, t.iconSize), Qt::AlignCenter, leading);
        x += t.iconSize + 4;
    } else if (!leading.isEmpty()) {
        QFont badgeFont = font;
        badgeFont.setStrikeOut(false);
        badgeFont.setPointSizeF(font.pointSizeF() * 0.75);
        badgeFont.setWeight(QFont::ExtraBold);
        const double bw = QFontMetricsF(badgeFont).horizontalAdvance(leading) + 8;
        const QRectF badge(x, cy - fm.height() / 2 + 1, bw, fm.height() - 2);
        p->setPen(Qt::NoPen);
        p->setBrush(chipAlpha(text, 0.1));
        p->drawRoundedRect(badge, 4, 4);
        p->setFont(badgeFont);
        p->setPen(text);
        p->drawText(badge, Qt::AlignCenter, leading);
        x += bw + 4;
    }
    const double checkWidth = spec.selectable && spec.selected ? t.iconSize + 4 : 0;
    const double labelWidth = std::max(0.0, r.right() - t.paddingH - checkWidth - x);
    p->setFont(font);
    p->setPen(text);
    p->drawText(QRectF(x, r.top(), labelWidth, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                fm.elidedText(spec.label.trimmed(), Qt::ElideRight, labelWidth));
    if (checkWidth > 0) {
        const QRectF box(r.right() - t.paddingH - t.iconSize, cy - t.iconSize / 2, t.iconSize, t.iconSize);
        QPainterPath tick;
        tick.moveTo(box.left() + box.width() * 0.2, box.center().y());
        tick.lineTo(box.left() + box.width() * 0.42, box.bottom() - box.height() * 0.25);
        tick.lineTo(box.right() - box.width() * 0.15, box.top() + box.height() * 0.25);
        p->setBrush(Qt::NoBrush);
        p->setPen(QPen(text, 1.6));
        p->drawPath(tick);
    }
    p->restore();
}

} // namespace zn
