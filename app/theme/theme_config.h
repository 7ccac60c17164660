#pragma once
#include "theme/color_scheme.h"

#include <QString>
#include <QStringList>

namespace zn {

// The whole interface's look from one seed colour: warm paper in light mode, neutral
// graphite in dark mode. Surfaces are fixed neutral shades; the accents derive from the
// seed, pulled to a readable contrast against those surfaces. Built afresh on each call.
struct KXThemeData {
    ColorScheme scheme;
    quint32 textColor = 0;
    QStringList fontFamilies; // preferred first; CJK face first so Chinese never falls back oddly
    quint32 scaffoldBackground = 0;
    quint32 dialogBarrier = 0;

    struct Card { quint32 fill; quint32 border; double radius = 12; int marginH = 12, marginV = 6; } card{};
    struct AppBar { quint32 background; quint32 foreground; double titleSize = 20; int titleWeight = 600; double letterSpacing = -0.5; } appBar{};
    struct ListRow { double radius = 8; quint32 selectedFill; quint32 selectedContent; quint32 icon; quint32 text; int padH = 16, padV = 4; } listRow{};
    struct Input { quint32 fill; double radius = 10; quint32 focusedBorder; double focusedWidth = 1.5; quint32 hint; int padH = 16, padV = 12; } input{};
    struct SnackBar { quint32 background; quint32 text; double textSize = 14; double radius = 12; quint32 border; int insetH = 16, insetV = 12; } snackBar{};
    struct Scrollbar { double thickness = 6; double radius = 3; double margin = 4; double minThumbLength = 48; } scrollbar{};

    // Thumb colour: dragged wins over hovered.
    quint32 scrollbarThumb(bool dragged, bool hovered) const;
};

class KXTheme {
public:
    static KXThemeData getLightTheme(quint32 seed);
    static KXThemeData getDarkTheme(quint32 seed);

    static constexpr quint32 kLightSurface = 0xFFFAF9F6;
    static constexpr quint32 kDarkSurface = 0xFF141414;

private:
    static KXThemeData buildTheme(const ColorScheme& scheme, quint32 textColor);
};

} // namespace zn
