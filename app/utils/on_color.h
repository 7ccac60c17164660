#pragma once
#include <QtGlobal>

namespace zn {

// Readable foregrounds over filled or translucent containers.

inline constexpr quint32 kSoftBlackInk = 0xDD000000;
inline constexpr quint32 kSoftWhiteInk = 0xF2FFFFFF;

// Soft black or soft white for a (possibly translucent) fill lying over a backdrop;
// opaque black or white when neither soft ink reaches minRatio.
quint32 KXonColor(quint32 fill, quint32 backdrop, double minRatio = 4.5);
// The colour itself when readable on the background, else the nearest readable lightness
// of the same hue and saturation (alpha kept); falls back to a neutral (or, with keepHue,
// a very dark or very light shade of the hue) when no lightness reaches minRatio.
quint32 KXreadableTint(quint32 colour, quint32 background, double minRatio = 4.5, bool keepHue = false);
quint32 KXselectedInk(quint32 colour, quint32 background, double minRatio = 3.0);
quint32 KXaccentInkOnTranslucent(quint32 accent, quint32 tint, quint32 surface, double alpha);
quint32 KXonTranslucentContainer(quint32 tint, quint32 surface, double alpha);

} // namespace zn
