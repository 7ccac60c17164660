#pragma once
#include <QtGlobal>

#include <array>
#include <optional>

namespace zn {

// One frosted-glass look: how much the backdrop is blurred, how opaque the tint over it
// is, and the strength of the top highlight (sheen) and the bottom darkening (shade).
struct FrostStyle {
    double blurSigma = 26;
    double fillAlpha = 0.42;
    double sheen = 0.22;
    double shade = 0.04;

    FrostStyle copyWith(double newBlurSigma, std::optional<double> newFillAlpha = std::nullopt) const
    {
        return {newBlurSigma, newFillAlpha.value_or(fillAlpha), sheen, shade};
    }
    bool operator==(const FrostStyle&) const = default;

    static FrostStyle panel() { return {26, 0.42, 0.22, 0.04}; }
    static FrostStyle popover() { return {26, 0.40, 0.18, 0.03}; }
    static FrostStyle sheet() { return {26, 0.44, 0.20, 0.05}; }
    static FrostStyle bar() { return {28, 0.66, 0.00, 0.04}; }
    static FrostStyle floating() { return {30, 0.62, 0.18, 0.06}; }
};

// The colours one panel is filled with, derived from its style, surface and ink. Pure, so
// the light/dark and blur/no-blur branches can be checked without painting.
struct FrostFill {
    bool dark = false;
    quint32 shadowBase = 0;
    quint32 tint = 0;
    double sheen = 0; // effective highlight strength (the edge's intensity too)
    quint32 top = 0;
    quint32 bottom = 0;
    double saturation = 1.4;
};
FrostFill frostFill(const FrostStyle& style, quint32 surface, quint32 onSurface, bool backdropAvailable);

// The Rec. 709 saturation matrix, 4 x 5 row-major (r, g, b, a, offset per output channel).
std::array<double, 20> saturationMatrix(double s);

} // namespace zn
