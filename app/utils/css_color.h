#pragma once
#include <QColor>
#include <QString>

namespace zn {

// Colours written into Qt style sheets.

// "#AARRGGBB"
inline QString cssHexArgb(const QColor& c) { return c.name(QColor::HexArgb); }
inline QString cssHexArgb(quint32 argb) { return QColor::fromRgba(argb).name(QColor::HexArgb); }

// "rgba(r,g,b,a)" with the alpha to two decimals
inline QString cssRgba(const QColor& c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 2);
}
inline QString cssRgba(quint32 argb) { return cssRgba(QColor::fromRgba(argb)); }

} // namespace zn
