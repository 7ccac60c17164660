#pragma once
#include <QtGlobal>

namespace zn {

// The colour roles of the interface (Material 3 names), ARGB.
struct ColorScheme {
    bool dark = false;
    quint32 primary = 0, onPrimary = 0, primaryContainer = 0, onPrimaryContainer = 0;
    quint32 primaryFixed = 0, primaryFixedDim = 0, onPrimaryFixed = 0, onPrimaryFixedVariant = 0;
    quint32 secondary = 0, onSecondary = 0, secondaryContainer = 0, onSecondaryContainer = 0;
    quint32 tertiary = 0, onTertiary = 0, tertiaryContainer = 0, onTertiaryContainer = 0;
    quint32 error = 0, onError = 0, errorContainer = 0, onErrorContainer = 0;
    quint32 surface = 0, onSurface = 0, surfaceVariant = 0, onSurfaceVariant = 0;
    quint32 surfaceDim = 0, surfaceBright = 0;
    quint32 surfaceContainerLowest = 0, surfaceContainerLow = 0, surfaceContainer = 0;
    quint32 surfaceContainerHigh = 0, surfaceContainerHighest = 0;
    quint32 outline = 0, outlineVariant = 0, shadow = 0, scrim = 0;
    quint32 inverseSurface = 0, onInverseSurface = 0, inversePrimary = 0, surfaceTint = 0;

    // The tonal scheme generated from a seed ("content" variant: the palettes follow the
    // seed's own hue and chroma), before the theme replaces its surfaces and accents.
    static ColorScheme fromSeed(quint32 seed, bool dark);
};

} // namespace zn
