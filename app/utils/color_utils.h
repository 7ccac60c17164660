#pragma once
#include <QString>
#include <QtGlobal>

namespace zn {

// Colours are 32-bit ARGB. Pure helpers that turn stored hex text into colours,
// measure contrast (WCAG 2) and derive page colours that stay readable.

quint32 KXcolorFromHex(const QString& text);                      // malformed → opaque black
quint32 KXcolorWithFallback(const QString& text, quint32 fallback); // blank → fallback
quint32 KXparseHexColor(const QString& text);                     // "#RRGGBB" opaque, "#AARRGGBB"

double KXluminance(quint32 argb); // relative luminance, alpha ignored
double KXcontrastRatio(quint32 a, quint32 b);
bool KXisLightColor(quint32 argb); // luminance > 0.5
quint32 KXgetHighContrastInkColor(quint32 background);
quint32 KXgetSubtleInkColor(quint32 background);
quint32 KXgetMutedInkColor(quint32 background);

// Source-over compositing of a foreground over a background.
quint32 KXalphaBlend(quint32 foreground, quint32 background);
// The colour with its alpha replaced by the opacity (0..1).
quint32 KXwithOpacity(quint32 argb, double opacity);
quint32 KXwithAlpha(quint32 argb, int alpha);

struct KXHsl {
    double hue = 0;        // degrees [0, 360)
    double saturation = 0; // 0..1
    double lightness = 0;  // 0..1
};
KXHsl KXcolorToHSL(quint32 argb);
quint32 KXcolorFromHSL(double hue, double saturation, double lightness); // opaque

quint32 KXcomputeAdaptiveLinkColor(quint32 textColor, quint32 background);
quint32 KXadaptiveHighlightBg(quint32 highlight, quint32 background);

} // namespace zn
