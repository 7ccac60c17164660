#pragma once
#include "theme/color_scheme.h"

namespace zn {

// Shared colour decisions derived from the theme's scheme. Inks drawn as text or icons
// are corrected for contrast against what they are drawn on.

class KXStatusColor {
public:
    static quint32 warningBase(const ColorScheme& s) { return s.dark ? 0xFFDB9966 : 0xFFE47E25; }
    static quint32 successBase(const ColorScheme& s) { return s.dark ? 0xFF86D2A4 : 0xFF319B5D; }
    static quint32 warning(const ColorScheme& s, quint32 background, double minRatio = 4.5);
    static quint32 success(const ColorScheme& s, quint32 background, double minRatio = 4.5);
    static quint32 danger(const ColorScheme& s, quint32 background, double minRatio = 4.5);
};

// The dimming behind modal dialogs and sheets.
class KXScrim {
public:
    static quint32 fromScheme(const ColorScheme& s);
};

struct CardDecoration {
    quint32 fill = 0;
    quint32 border = 0;
    double borderWidth = 1;
    double radius = 12;
};

// The selected item of sidebars, lists and pickers.
class SidebarTokens {
public:
    static quint32 selectedFill(const ColorScheme& s);
    static quint32 selectedBorder(const ColorScheme& s);
    static quint32 selectedInk(const ColorScheme& s, quint32 surface);
    static CardDecoration cardDecoration(const ColorScheme& s);
};

// Inks of the narrow layout's bottom bar, seen through its frosted panel.
class MobileNavTokens {
public:
    static quint32 composited(quint32 barColor);
    static quint32 selectedInk(quint32 barColor);
    static quint32 unselectedInk(quint32 barColor);
};

} // namespace zn
