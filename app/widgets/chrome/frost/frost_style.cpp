#include "widgets/chrome/frost/frost_style.h"

#include "utils/color_utils.h"

namespace zn {

FrostFill frostFill(const FrostStyle& style, quint32 surface, quint32 onSurface, bool backdropAvailable)
{
    FrostFill f;
    f.dark = KXluminance(surface) < 0.5;
    f.shadowBase = f.dark ? 0xFF000000u : onSurface;
    // Without a blurred backdrop a translucent tint would show the raw content through it.
    f.tint = KXwithOpacity(surface, backdropAvailable ? style.fillAlpha : 1.0);
    f.sheen = style.sheen * (f.dark ? 0.6 : 1.0);
    f.top = f.sheen > 0 ? KXalphaBlend(KXwithOpacity(0xFFFFFFFFu, 0.14 * f.sheen), f.tint) : f.tint;
    f.bottom = style.shade > 0 ? KXalphaBlend(KXwithOpacity(f.shadowBase, style.shade * 0.1), f.tint) : f.tint;
    f.saturation = f.dark ? 1.25 : 1.4;
    return f;
}

std::array<double, 20> saturationMatrix(double s)
{
    const double r = 0.2126 * (1 - s);
    const double g = 0.7152 * (1 - s);
    const double b = 0.0722 * (1 - s);
    return {r + s, g, b, 0, 0, //
            r, g + s, b, 0, 0, //
            r, g, b + s, 0, 0, //
            0, 0, 0, 1, 0};
}

} // namespace zn
