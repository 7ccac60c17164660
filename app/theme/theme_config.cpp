#include "theme/theme_config.h"

#include "theme/design_tokens.h"
#include "utils/color_utils.h"
#include "utils/on_color.h"

namespace zn {

quint32 KXThemeData::scrollbarThumb(bool dragged, bool hovered) const
{
    return KXwithOpacity(scheme.onSurface, dragged ? 0.5 : hovered ? 0.35 : 0.15);
}

KXThemeData KXTheme::getLightTheme(quint32 seed)
{
    ColorScheme s = ColorScheme::fromSeed(seed, false);
    const quint32 onSurface = KXalphaBlend(KXwithOpacity(seed, 0.08), 0xFF191C1C);
    s.surface = kLightSurface;
    s.onSurface = onSurface;
    s.surfaceContainerLowest = 0xFFFFFFFF;
    s.surfaceContainerLow = 0xFFF2F0EB;
    s.surfaceContainer = 0xFFEBE9E4;
    s.surfaceContainerHigh = 0xFFE3E1DC;
    s.surfaceContainerHighest = 0xFFDAD8D3;
    s.onSurfaceVariant = KXalphaBlend(KXwithOpacity(onSurface, 0.83), kLightSurface);
    s.outline = KXwithOpacity(0xFF787671, 0.4);
    s.outlineVariant = KXwithOpacity(0xFFC6C4BF, 0.4);
    s.error = 0xFFBA1A1A;
    s.primary = KXreadableTint(seed, kLightSurface, 6.1, true);
    s.onPrimary = KXonColor(s.primary, kLightSurface);
    s.primaryFixed = seed;
    s.onPrimaryFixed = KXonColor(seed, kLightSurface);
    return buildTheme(s, onSurface);
}

KXThemeData KXTheme::getDarkTheme(quint32 seed)
{
    ColorScheme s = ColorScheme::fromSeed(seed, true);
    s.surface = kDarkSurface;
    s.onSurface = 0xFFE3E3E3;
    s.surfaceContainerLowest = 0xFF0F0F0F;
    s.surfaceContainerLow = 0xFF1D1D1D;
    s.surfaceContainer = 0xFF252525;
    s.surfaceContainerHigh = 0xFF2D2D2D;
    s.surfaceContainerHighest = 0xFF363636;
    s.onSurfaceVariant = 0xFFC6C6C6;
    s.outline = KXwithOpacity(0xFF919191, 0.38);
    s.outlineVariant = KXwithOpacity(0xFF4A4A4A, 0.35);
    s.error = 0xFFFFB4AB;
    s.primary = KXreadableTint(seed, kDarkSurface, 10.8, true);
    s.onPrimary = KXonColor(s.primary, kDarkSurface);
    s.primaryFixed = seed;
    s.onPrimaryFixed = KXonColor(seed, kDarkSurface);
    return buildTheme(s, 0xFFE3E3E3);
}

KXThemeData KXTheme::buildTheme(const ColorScheme& s, quint32 text)
{
    KXThemeData t;
    t.scheme = s;
    t.textColor = text;
    t.fontFamilies = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans")};
    t.scaffoldBackground = s.surface;
    t.dialogBarrier = KXScrim::fromScheme(s);
    t.card.fill = s.surfaceContainerLow ? s.surfaceContainerLow : s.surface;
    t.card.border = s.outlineVariant;
    t.appBar.background = 0x00000000;
    t.appBar.foreground = text;
    t.listRow.selectedFill = KXwithOpacity(s.primary, 0.1);
    t.listRow.selectedContent = s.primary;
    t.listRow.icon = s.onSurfaceVariant ? s.onSurfaceVariant : s.onSurface;
    t.listRow.text = text;
    t.input.fill = KXwithOpacity(s.surfaceContainer ? s.surfaceContainer : s.surface, 0.5);
    t.input.focusedBorder = s.primary;
    t.input.hint = KXwithOpacity(text, 0.4);
    t.snackBar.background = s.surfaceContainerHighest ? s.surfaceContainerHighest : s.surface;
    t.snackBar.text = text;
    t.snackBar.border = s.outlineVariant;
    return t;
}

} // namespace zn
