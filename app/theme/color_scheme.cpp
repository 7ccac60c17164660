#include "theme/color_scheme.h"

#include "theme/hct.h"

#include <algorithm>
#include <cmath>

namespace zn {

ColorScheme ColorScheme::fromSeed(quint32 seed, bool dark)
{
    const Hct source = Hct::fromArgb(seed);
    const TonalPalette p(source.hue, source.chroma);
    const TonalPalette s(source.hue, std::max(source.chroma - 32.0, source.chroma * 0.5));
    // Tertiary: an analogous hue at the secondary's strength keeps the seed's mood.
    const TonalPalette t(std::fmod(source.hue + 60.0, 360.0), std::max(source.chroma - 32.0, source.chroma * 0.5) + 8.0);
    const TonalPalette n(source.hue, source.chroma / 8.0);
    const TonalPalette nv(source.hue, source.chroma / 8.0 + 4.0);
    const TonalPalette e(25.0, 84.0);

    ColorScheme c;
    c.dark = dark;
    auto accent = [&](const TonalPalette& pal, quint32& role, quint32& on, quint32& container, quint32& onContainer) {
        role = pal.tone(dark ? 80 : 40);
        on = pal.tone(dark ? 20 : 100);
        container = pal.tone(dark ? 30 : 90);
        onContainer = pal.tone(dark ? 90 : 10);
    };
    accent(p, c.primary, c.onPrimary, c.primaryContainer, c.onPrimaryContainer);
    accent(s, c.secondary, c.onSecondary, c.secondaryContainer, c.onSecondaryContainer);
    accent(t, c.tertiary, c.onTertiary, c.tertiaryContainer, c.onTertiaryContainer);
    accent(e, c.error, c.onError, c.errorContainer, c.onErrorContainer);
    c.primaryFixed = p.tone(90);
    c.primaryFixedDim = p.tone(80);
    c.onPrimaryFixed = p.tone(10);
    c.onPrimaryFixedVariant = p.tone(30);
    c.surface = n.tone(dark ? 6 : 98);
    c.onSurface = n.tone(dark ? 90 : 10);
    c.surfaceVariant = nv.tone(dark ? 30 : 90);
    c.onSurfaceVariant = nv.tone(dark ? 80 : 30);
    c.surfaceDim = n.tone(dark ? 6 : 87);
    c.surfaceBright = n.tone(dark ? 24 : 98);
    c.surfaceContainerLowest = n.tone(dark ? 4 : 100);
    c.surfaceContainerLow = n.tone(dark ? 10 : 96);
    c.surfaceContainer = n.tone(dark ? 12 : 94);
    c.surfaceContainerHigh = n.tone(dark ? 17 : 92);
    c.surfaceContainerHighest = n.tone(dark ? 22 : 90);
    c.outline = nv.tone(dark ? 60 : 50);
    c.outlineVariant = nv.tone(dark ? 30 : 80);
    c.shadow = n.tone(0);
    c.scrim = n.tone(0);
    c.inverseSurface = n.tone(dark ? 90 : 20);
    c.onInverseSurface = n.tone(dark ? 20 : 95);
    c.inversePrimary = p.tone(dark ? 40 : 80);
    c.surfaceTint = c.primary;
    return c;
}

} // namespace zn
