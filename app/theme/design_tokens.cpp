#include "theme/design_tokens.h"

#include "utils/color_utils.h"
#include "utils/on_color.h"

namespace zn {

quint32 KXStatusColor::warning(const ColorScheme& s, quint32 bg, double minRatio)
{
    return KXreadableTint(warningBase(s), bg, minRatio, false);
}

quint32 KXStatusColor::success(const ColorScheme& s, quint32 bg, double minRatio)
{
    return KXreadableTint(successBase(s), bg, minRatio, false);
}

quint32 KXStatusColor::danger(const ColorScheme& s, quint32 bg, double minRatio)
{
    return KXreadableTint(s.error, bg, minRatio, false);
}

quint32 KXScrim::fromScheme(const ColorScheme& s)
{
    return KXwithOpacity(s.scrim ? s.scrim : 0xFF000000u, 0.32);
}

quint32 SidebarTokens::selectedFill(const ColorScheme& s) { return KXwithOpacity(s.primary, s.dark ? 0.30 : 0.24); }
quint32 SidebarTokens::selectedBorder(const ColorScheme& s) { return KXwithOpacity(s.primary, 0.25); }

quint32 SidebarTokens::selectedInk(const ColorScheme& s, quint32 surface)
{
    const quint32 item = KXalphaBlend(selectedFill(s), surface);
    if (KXcontrastRatio(s.primary, item) >= 4.5)
        return s.primary;
    return KXreadableTint(s.primary, item, 4.5, true);
}

CardDecoration SidebarTokens::cardDecoration(const ColorScheme& s)
{
    CardDecoration d;
    d.fill = s.surfaceContainer ? s.surfaceContainer : s.surface;
    d.border = KXwithOpacity(s.outlineVariant ? s.outlineVariant : s.onSurface, 0.4);
    return d;
}

quint32 MobileNavTokens::composited(quint32 bar) { return KXalphaBlend(KXwithOpacity(bar, 0.4), bar); }
quint32 MobileNavTokens::selectedInk(quint32 bar) { return KXgetHighContrastInkColor(composited(bar)); }
quint32 MobileNavTokens::unselectedInk(quint32 bar) { return KXgetSubtleInkColor(composited(bar)); }

} // namespace zn
