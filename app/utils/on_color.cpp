#include "utils/on_color.h"

#include "utils/color_utils.h"

#include <cmath>
#include <optional>

namespace zn {
namespace {

double ratioOver(quint32 ink, quint32 background)
{
    return KXcontrastRatio(KXalphaBlend(ink, background), background);
}

quint32 withLightness(const KXHsl& hsl, double lightness, quint32 alphaFrom)
{
    return KXwithAlpha(KXcolorFromHSL(hsl.hue, hsl.saturation, lightness), int(alphaFrom >> 24));
}

} // namespace

quint32 KXonColor(quint32 fill, quint32 backdrop, double minRatio)
{
    const quint32 container = KXalphaBlend(fill, backdrop);
    const double black = ratioOver(kSoftBlackInk, container);
    const double white = ratioOver(kSoftWhiteInk, container);
    const quint32 soft = black >= white ? kSoftBlackInk : kSoftWhiteInk;
    if (std::max(black, white) >= minRatio)
        return soft;
    return ratioOver(0xFF000000u, container) >= ratioOver(0xFFFFFFFFu, container) ? 0xFF000000u : 0xFFFFFFFFu;
}

quint32 KXreadableTint(quint32 colour, quint32 background, double minRatio, bool keepHue)
{
    const quint32 bg = KXalphaBlend(background, background);
    if (KXcontrastRatio(colour, bg) >= minRatio)
        return colour;
    const KXHsl hsl = KXcolorToHSL(colour);
    const double l0 = hsl.lightness;
    double bestDistance = 2;
    std::optional<quint32> best;
    for (bool darken : {true, false}) {
        double lo = darken ? 0.0 : l0, hi = darken ? l0 : 1.0;
        for (int i = 0; i < 24; ++i) {
            const double mid = (lo + hi) / 2;
            const quint32 cand = withLightness(hsl, mid, colour);
            const bool pass = KXcontrastRatio(cand, bg) >= minRatio;
            if (pass && std::abs(mid - l0) < bestDistance) {
                bestDistance = std::abs(mid - l0);
                best = cand;
            }
            // Both searches move towards the original lightness while they pass.
            if (darken)
                (pass ? lo : hi) = mid;
            else
                (pass ? hi : lo) = mid;
        }
    }
    if (best)
        return *best;
    if (!keepHue)
        return KXonColor(bg, bg, minRatio);
    const quint32 darkShade = withLightness(hsl, 0.18, colour);
    const quint32 lightShade = withLightness(hsl, 0.88, colour);
    return KXcontrastRatio(lightShade, bg) > KXcontrastRatio(darkShade, bg) ? lightShade : darkShade;
}

quint32 KXselectedInk(quint32 colour, quint32 background, double minRatio)
{
    return KXreadableTint(colour, background, minRatio, true);
}

quint32 KXaccentInkOnTranslucent(quint32 accent, quint32 tint, quint32 surface, double alpha)
{
    return KXselectedInk(accent, KXalphaBlend(KXwithOpacity(tint, alpha), surface), 3.0);
}

quint32 KXonTranslucentContainer(quint32 tint, quint32 surface, double alpha)
{
    return KXonColor(KXalphaBlend(KXwithOpacity(tint, alpha), surface), surface, 4.5);
}

} // namespace zn
