#pragma once
#include <QtGlobal>

namespace zn {

// A colour in the HCT space (hue and chroma of CAM16 under the standard sRGB viewing
// conditions, tone = CIE L*), the space Material 3 tonal palettes are built in.
struct Hct {
    double hue = 0;    // degrees, [0, 360)
    double chroma = 0; // >= 0
    double tone = 0;   // [0, 100]

    static Hct fromArgb(quint32 argb);
    // The sRGB colour nearest to the requested hue, chroma and tone: tone and hue are
    // kept exactly where possible, chroma is reduced to the gamut when it must be.
    static quint32 solve(double hue, double chroma, double tone);
    quint32 toArgb() const { return solve(hue, chroma, tone); }
};

// The tones of one hue and chroma: tone(0) is black, tone(100) white.
class TonalPalette {
public:
    TonalPalette() = default;
    TonalPalette(double hue, double chroma) : _hue(hue), _chroma(chroma) {}
    static TonalPalette fromArgb(quint32 argb);

    quint32 tone(int tone) const;
    double hue() const { return _hue; }
    double chroma() const { return _chroma; }

private:
    double _hue = 0;
    double _chroma = 0;
};

// sRGB channel helpers shared by the colour code.
double lstarFromArgb(quint32 argb);
double yFromLstar(double lstar);

} // namespace zn
