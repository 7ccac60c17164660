#include "core/editor/blocks/header_style.h"

#include <array>

namespace zn {

namespace {

const std::array<HeaderStyleMeta, 7>& headerStyleTable()
{
    static const std::array<HeaderStyleMeta, 7> table{{
        {HeaderStyle::defaultStyle, QStringLiteral("defaultStyle"), QStringLiteral("header_style_default"),
         MetaDisplayMode::always, {}, false, false, false, false},
        {HeaderStyle::minimal, QStringLiteral("minimal"), QStringLiteral("header_style_minimal"),
         MetaDisplayMode::hoverFadeIn, {}, false, false, false, false},
        {HeaderStyle::classic, QStringLiteral("classic"), QStringLiteral("header_style_classic"),
         MetaDisplayMode::hoverFadeIn, {}, false, false, false, false},
        {HeaderStyle::magazine, QStringLiteral("magazine"), QStringLiteral("header_style_magazine"),
         MetaDisplayMode::hoverFadeIn, {QStringLiteral("subtitle")}, true, false, false, true},
        {HeaderStyle::newspaper, QStringLiteral("newspaper"), QStringLiteral("header_style_newspaper"),
         MetaDisplayMode::hoverFadeIn, {}, true, false, false, true},
        {HeaderStyle::academic, QStringLiteral("academic"), QStringLiteral("header_style_academic"),
         MetaDisplayMode::hoverFadeIn,
         {QStringLiteral("subtitle"), QStringLiteral("authorLine"), QStringLiteral("abstractText")}, true, true, true,
         false},
        {HeaderStyle::creative, QStringLiteral("creative"), QStringLiteral("header_style_creative"),
         MetaDisplayMode::always, {}, true, true, true, true},
    }};
    return table;
}

} // namespace

QString headerStyleId(HeaderStyle style) { return headerStyleMeta(style).id; }

std::optional<HeaderStyle> headerStyleFromId(const std::optional<QString>& id)
{
    if (!id || id->isEmpty())
        return std::nullopt;
    for (const HeaderStyleMeta& m : headerStyleTable())
        if (m.id == *id)
            return m.style;
    return HeaderStyle::defaultStyle;
}

HeaderStyle headerStyleOfPreset(const std::optional<QString>& presetId)
{
    return headerStyleFromId(presetId).value_or(HeaderStyle::defaultStyle);
}

HeaderDensity headerDensityFromId(const QString& id)
{
    if (id == QLatin1String("compact"))
        return HeaderDensity::compact;
    if (id == QLatin1String("expanded"))
        return HeaderDensity::expanded;
    return HeaderDensity::comfortable;
}

const HeaderStyleMeta& headerStyleMeta(HeaderStyle style) { return headerStyleTable()[size_t(style)]; }

QList<HeaderStyle> availableHeaderStyles()
{
    return {HeaderStyle::defaultStyle, HeaderStyle::minimal,   HeaderStyle::classic,
            HeaderStyle::magazine,     HeaderStyle::newspaper, HeaderStyle::academic};
}

double calculateHeaderTopMargin(HeaderDensity density, HeaderStyle style, double viewportWidth)
{
    const double base = density == HeaderDensity::compact ? 24 : density == HeaderDensity::expanded ? 60 : 40;
    const double widthFactor = viewportWidth < 600 ? 0.8 : viewportWidth > 1200 ? 1.2 : 1.0;
    double styleFactor = 1.0;
    if (style == HeaderStyle::minimal)
        styleFactor = 0.6;
    else if (style == HeaderStyle::academic)
        styleFactor = 1.3;
    else if (style == HeaderStyle::magazine || style == HeaderStyle::newspaper)
        styleFactor = 1.1;
    return base * widthFactor * styleFactor;
}

} // namespace zn
