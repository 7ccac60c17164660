#include "utils/color_utils.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <cmath>
#include <limits>

namespace zn {
namespace {

int channel(quint32 argb, int shift) { return int(argb >> shift & 255); }
quint32 argb(int a, int r, int g, int b)
{
    return quint32(a & 255) << 24 | quint32(r & 255) << 16 | quint32(g & 255) << 8 | quint32(b & 255);
}
double linear(int c)
{
    const double v = c / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
// Non-negative remainder, as the formulas expect for negative operands.
double floorMod(double a, double n) { return a - n * std::floor(a / n); }
int roundAway(double x) { return int(x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5)); }

std::optional<quint32> parseHex32(const QString& digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qulonglong v = digits.toULongLong(&ok, 16);
    if (!ok)
        return std::nullopt;
    return quint32(v & 0xFFFFFFFFu);
}

} // namespace

quint32 KXcolorFromHex(const QString& text)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char('#'));
    if (t.size() == 3)
        t = QString(2, t[0]) + QString(2, t[1]) + QString(2, t[2]);
    if (t.size() == 6)
        t.prepend(QStringLiteral("FF"));
    if (t.size() != 8)
        return 0xFF000000u;
    for (QChar c : t)
        if (!std::isxdigit(c.unicode() < 128 ? int(c.unicode()) : 0))
            return 0xFF000000u;
    return parseHex32(t).value_or(0xFF000000u);
}

quint32 KXcolorWithFallback(const QString& text, quint32 fallback)
{
    return text.trimmed().isEmpty() ? fallback : KXcolorFromHex(text);
}

quint32 KXparseHexColor(const QString& text)
{
    QString t = text.trimmed();
    if (!t.startsWith(QLatin1Char('#')))
        t.prepend(QLatin1Char('#'));
    if (t.size() == 7)
        t = QStringLiteral("#FF") + t.mid(1);
    const QString digits = t.mid(1);
    for (QChar c : digits)
        if (!std::isxdigit(c.unicode() < 128 ? int(c.unicode()) : 0))
            return 0xFF000000u;
    return parseHex32(digits).value_or(0xFF000000u);
}

double KXluminance(quint32 c)
{
    return 0.2126 * linear(channel(c, 16)) + 0.7152 * linear(channel(c, 8)) + 0.0722 * linear(channel(c, 0));
}

double KXcontrastRatio(quint32 a, quint32 b)
{
    const double la = KXluminance(a), lb = KXluminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool KXisLightColor(quint32 c) { return KXluminance(c) > 0.5; }

quint32 KXgetHighContrastInkColor(quint32 bg) { return KXisLightColor(bg) ? 0xDD000000u : KXwithOpacity(0xFFFFFFFFu, 0.95); }
quint32 KXgetSubtleInkColor(quint32 bg) { return KXisLightColor(bg) ? KXwithOpacity(0xFF000000u, 0.65) : KXwithOpacity(0xFFFFFFFFu, 0.75); }
quint32 KXgetMutedInkColor(quint32 bg) { return KXisLightColor(bg) ? KXwithOpacity(0xFF000000u, 0.4) : KXwithOpacity(0xFFFFFFFFu, 0.5); }

quint32 KXalphaBlend(quint32 fg, quint32 bg)
{
    const int alpha = channel(fg, 24);
    if (alpha == 0)
        return bg;
    const int inv = 255 - alpha;
    int backAlpha = channel(bg, 24);
    if (backAlpha == 255) {
        return argb(255, (alpha * channel(fg, 16) + inv * channel(bg, 16)) / 255,
                    (alpha * channel(fg, 8) + inv * channel(bg, 8)) / 255,
                    (alpha * channel(fg, 0) + inv * channel(bg, 0)) / 255);
    }
    backAlpha = (backAlpha * inv) / 255;
    const int outAlpha = alpha + backAlpha;
    return argb(outAlpha, (channel(fg, 16) * alpha + channel(bg, 16) * backAlpha) / outAlpha,
                (channel(fg, 8) * alpha + channel(bg, 8) * backAlpha) / outAlpha,
                (channel(fg, 0) * alpha + channel(bg, 0) * backAlpha) / outAlpha);
}

quint32 KXwithAlpha(quint32 c, int alpha) { return (c & 0x00FFFFFFu) | quint32(std::clamp(alpha, 0, 255)) << 24; }

quint32 KXwithOpacity(quint32 c, double opacity)
{
    return KXwithAlpha(c, int(std::floor(255.0 * std::clamp(opacity, 0.0, 1.0) + 0.5)));
}

KXHsl KXcolorToHSL(quint32 c)
{
    const double r = channel(c, 16) / 255.0, g = channel(c, 8) / 255.0, b = channel(c, 0) / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
    KXHsl out;
    out.lightness = (mx + mn) / 2;
    if (d == 0)
        return out;
    out.saturation = std::clamp(d / (1 - std::abs(2 * out.lightness - 1)), 0.0, 1.0);
    double h;
    if (mx == r)
        h = 60 * floorMod((g - b) / d, 6);
    else if (mx == g)
        h = 60 * ((b - r) / d + 2);
    else
        h = 60 * ((r - g) / d + 4);
    if (h < 0)
        h += 360;
    out.hue = h;
    return out;
}

quint32 KXcolorFromHSL(double hue, double saturation, double lightness)
{
    const double h = floorMod(hue, 360.0);
    const double s = std::clamp(saturation, 0.0, 1.0), l = std::clamp(lightness, 0.0, 1.0);
    const double c = (1 - std::abs(2 * l - 1)) * s;
    const double x = c * (1 - std::abs(floorMod(h / 60, 2) - 1));
    const double m = l - c / 2;
    double r, g, b;
    if (h < 60) { r = c; g = x; b = 0; }
    else if (h < 120) { r = x; g = c; b = 0; }
    else if (h < 180) { r = 0; g = c; b = x; }
    else if (h < 240) { r = 0; g = x; b = c; }
    else if (h < 300) { r = x; g = 0; b = c; }
    else { r = c; g = 0; b = x; }
    auto to8 = [&](double v) { return std::clamp(roundAway((v + m) * 255), 0, 255); };
    return argb(255, to8(r), to8(g), to8(b));
}

quint32 KXcomputeAdaptiveLinkColor(quint32 textColor, quint32 background)
{
    const KXHsl base = KXcolorToHSL(textColor);
    const bool dark = KXluminance(background) < 0.5;
    const double lo0 = dark ? 0.4 : 0.1, hi0 = dark ? 0.9 : 0.55;
    double bestScore = -std::numeric_limits<double>::infinity();
    std::optional<quint32> best;
    for (double offset : {150.0, -150.0, 120.0, -120.0, 90.0, -90.0}) {
        const double hue = floorMod(base.hue + offset, 360.0);
        for (double sat : {0.55, 0.7, 0.4}) {
            double lo = lo0, hi = hi0;
            std::optional<quint32> found;
            for (int i = 0; i < 24; ++i) {
                const double mid = (lo + hi) / 2;
                const quint32 cand = KXcolorFromHSL(hue, sat, mid);
                const bool pass = KXcontrastRatio(cand, background) >= 4.5;
                if (pass)
                    found = cand;
                if (dark)
                    (pass ? hi : lo) = mid;
                else
                    (pass ? lo : hi) = mid;
            }
            if (!found)
                continue;
            const KXHsl r = KXcolorToHSL(*found);
            double hueDist = std::abs(r.hue - base.hue);
            if (hueDist > 180)
                hueDist = 360 - hueDist;
            const double penalty = r.saturation > 0.75 ? 3 * (r.saturation - 0.75) : 0;
            const double score = KXcontrastRatio(*found, background) + 2 * KXcontrastRatio(*found, textColor)
                + 0.03 * hueDist - penalty;
            if (score > bestScore) {
                bestScore = score;
                best = found;
            }
        }
    }
    if (best)
        return *best;
    return KXcolorFromHSL(floorMod(base.hue + 180, 360.0), 0.5, dark ? 0.75 : 0.25);
}

quint32 KXadaptiveHighlightBg(quint32 highlight, quint32 background)
{
    if (KXluminance(background) > 0.5)
        return KXwithOpacity(highlight, 0.5);
    KXHsl h = KXcolorToHSL(highlight);
    return KXwithOpacity(KXcolorFromHSL(h.hue, std::clamp(h.saturation * 0.8, 0.0, 1.0), h.lightness), 0.35);
}

} // namespace zn
