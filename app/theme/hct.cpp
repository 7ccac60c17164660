#include "theme/hct.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zn {
namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

constexpr double kPi = 3.14159265358979323846;
constexpr Mat3 kSrgbToXyz = {{{0.41233895, 0.35762064, 0.18051042},
                              {0.2126, 0.7152, 0.0722},
                              {0.01932141, 0.11916382, 0.95034478}}};
constexpr Mat3 kXyzToCam16 = {{{0.401288, 0.650173, -0.051461},
                               {-0.250268, 1.204414, 0.045854},
                               {-0.002079, 0.048952, 0.953127}}};
constexpr Vec3 kWhiteD65 = {95.047, 100.0, 108.883};
constexpr Vec3 kYFromLinrgb = {0.2126, 0.7152, 0.0722};

Vec3 mul(const Vec3& v, const Mat3& m)
{
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
            m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

Mat3 mul(const Mat3& a, const Mat3& b)
{
    Mat3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    return r;
}

Mat3 inverse(const Mat3& m)
{
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
        - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
        + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Mat3 r{};
    r[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    r[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    r[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    return r;
}

double signum(double x) { return x < 0 ? -1.0 : x > 0 ? 1.0 : 0.0; }
// JavaScript-style rounding (half towards +infinity), as the reference tables use.
int roundHalfUp(double x) { return int(std::floor(x + 0.5)); }
double sanitizeDegrees(double d)
{
    d = std::fmod(d, 360.0);
    return d < 0 ? d + 360.0 : d;
}

double labF(double t)
{
    constexpr double e = 216.0 / 24389.0, kappa = 24389.0 / 27.0;
    return t > e ? std::cbrt(t) : (kappa * t + 16) / 116;
}

double labInvf(double ft)
{
    constexpr double e = 216.0 / 24389.0, kappa = 24389.0 / 27.0;
    const double ft3 = ft * ft * ft;
    return ft3 > e ? ft3 : (116 * ft - 16) / kappa;
}

double linearized(int channel)
{
    const double n = channel / 255.0;
    return (n <= 0.040449936 ? n / 12.92 : std::pow((n + 0.055) / 1.055, 2.4)) * 100.0;
}

double delinearizedExact(double component)
{
    const double n = component / 100.0;
    return (n <= 0.0031308 ? n * 12.92 : 1.055 * std::pow(n, 1.0 / 2.4) - 0.055) * 255.0;
}

int delinearized(double component) { return std::clamp(roundHalfUp(delinearizedExact(component)), 0, 255); }

quint32 argbFromRgb(int r, int g, int b) { return 0xFF000000u | quint32(r & 255) << 16 | quint32(g & 255) << 8 | quint32(b & 255); }
quint32 argbFromLinrgb(const Vec3& l) { return argbFromRgb(delinearized(l[0]), delinearized(l[1]), delinearized(l[2])); }
quint32 argbFromLstar(double lstar)
{
    const int c = delinearized(yFromLstar(lstar));
    return argbFromRgb(c, c, c);
}

// The standard viewing conditions: D65 white, 200/pi * Y(L*=50)/100 adapting luminance,
// mid-grey background, average surround.
struct Viewing {
    double n, aw, nbb, ncb, c, nc, fl, fLRoot, z;
    Vec3 rgbD;
    Mat3 scaledDiscountFromLinrgb, linrgbFromScaledDiscount;

    Viewing()
    {
        const double adaptingLuminance = (200.0 / kPi) * yFromLstar(50.0) / 100.0;
        const Vec3 w = mul(kWhiteD65, kXyzToCam16);
        const double f = 0.8 + 2.0 / 10.0;
        c = 0.59 + (0.69 - 0.59) * ((f - 0.9) * 10.0);
        double d = f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
        d = std::clamp(d, 0.0, 1.0);
        nc = f;
        for (int i = 0; i < 3; ++i)
            rgbD[i] = d * (100.0 / w[i]) + 1.0 - d;
        const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
        const double k4 = k * k * k * k, k4F = 1.0 - k4;
        fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
        n = yFromLstar(50.0) / kWhiteD65[1];
        z = 1.48 + std::sqrt(n);
        nbb = 0.725 / std::pow(n, 0.2);
        ncb = nbb;
        Vec3 rgbA{};
        for (int i = 0; i < 3; ++i) {
            const double af = std::pow(fl * rgbD[i] * w[i] / 100.0, 0.42);
            rgbA[i] = 400.0 * af / (af + 27.13);
        }
        aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * nbb;
        fLRoot = std::pow(fl, 0.25);
        Mat3 discount{};
        for (int i = 0; i < 3; ++i)
            discount[i][i] = fl * rgbD[i] / 100.0;
        scaledDiscountFromLinrgb = mul(discount, mul(kXyzToCam16, kSrgbToXyz));
        linrgbFromScaledDiscount = inverse(scaledDiscountFromLinrgb);
    }
};

const Viewing& viewing()
{
    static const Viewing v;
    return v;
}

double chromaticAdaptation(double component)
{
    const double af = std::pow(std::abs(component), 0.42);
    return signum(component) * 400.0 * af / (af + 27.13);
}

double inverseChromaticAdaptation(double adapted)
{
    const double a = std::abs(adapted);
    const double base = std::max(0.0, 27.13 * a / (400.0 - a));
    return signum(adapted) * std::pow(base, 1.0 / 0.42);
}

double hueOf(const Vec3& linrgb)
{
    const Vec3 sd = mul(linrgb, viewing().scaledDiscountFromLinrgb);
    const double rA = chromaticAdaptation(sd[0]), gA = chromaticAdaptation(sd[1]), bA = chromaticAdaptation(sd[2]);
    return std::atan2((rA + gA - 2.0 * bA) / 9.0, (11.0 * rA - 12.0 * gA + bA) / 11.0);
}

double sanitizeRadians(double a) { return std::fmod(a + kPi * 8, kPi * 2); }
bool inCyclicOrder(double a, double b, double c) { return sanitizeRadians(b - a) < sanitizeRadians(c - a); }

Vec3 lerp(const Vec3& s, double t, const Vec3& e)
{
    return {s[0] + (e[0] - s[0]) * t, s[1] + (e[1] - s[1]) * t, s[2] + (e[2] - s[2]) * t};
}

bool bounded(double x) { return 0.0 <= x && x <= 100.0; }

// The n-th of the 12 edges of the RGB cube crossed by the plane of constant Y.
Vec3 nthVertex(double y, int n)
{
    const double kR = kYFromLinrgb[0], kG = kYFromLinrgb[1], kB = kYFromLinrgb[2];
    const double a = n % 4 <= 1 ? 0.0 : 100.0;
    const double b = n % 2 == 0 ? 0.0 : 100.0;
    if (n < 4) {
        const double r = (y - a * kG - b * kB) / kR;
        return bounded(r) ? Vec3{r, a, b} : Vec3{-1, -1, -1};
    }
    if (n < 8) {
        const double g = (y - b * kR - a * kB) / kG;
        return bounded(g) ? Vec3{b, g, a} : Vec3{-1, -1, -1};
    }
    const double bl = (y - a * kR - b * kG) / kB;
    return bounded(bl) ? Vec3{a, b, bl} : Vec3{-1, -1, -1};
}

std::array<Vec3, 2> bisectToSegment(double y, double targetHue)
{
    Vec3 left{-1, -1, -1}, right = left;
    double leftHue = 0, rightHue = 0;
    bool initialized = false, uncut = true;
    for (int n = 0; n < 12; ++n) {
        const Vec3 mid = nthVertex(y, n);
        if (mid[0] < 0)
            continue;
        const double midHue = hueOf(mid);
        if (!initialized) {
            left = right = mid;
            leftHue = rightHue = midHue;
            initialized = true;
            continue;
        }
        if (uncut || inCyclicOrder(leftHue, midHue, rightHue)) {
            uncut = false;
            if (inCyclicOrder(leftHue, targetHue, midHue)) {
                right = mid;
                rightHue = midHue;
            } else {
                left = mid;
                leftHue = midHue;
            }
        }
    }
    return {left, right};
}

// Linear-RGB value (0..100) of the boundary between 8-bit channel values i and i+1.
double criticalPlane(int i)
{
    const double n = (i + 0.5) / 255.0;
    return (n <= 0.040449936 ? n / 12.92 : std::pow((n + 0.055) / 1.055, 2.4)) * 100.0;
}

Vec3 bisectToLimit(double y, double targetHue)
{
    auto [left, right] = bisectToSegment(y, targetHue);
    double leftHue = hueOf(left);
    for (int axis = 0; axis < 3; ++axis) {
        if (left[axis] == right[axis])
            continue;
        int lPlane, rPlane;
        if (left[axis] < right[axis]) {
            lPlane = int(std::floor(delinearizedExact(left[axis]) - 0.5));
            rPlane = int(std::ceil(delinearizedExact(right[axis]) - 0.5));
        } else {
            lPlane = int(std::ceil(delinearizedExact(left[axis]) - 0.5));
            rPlane = int(std::floor(delinearizedExact(right[axis]) - 0.5));
        }
        for (int i = 0; i < 8 && std::abs(rPlane - lPlane) > 1; ++i) {
            const int mPlane = int(std::floor((lPlane + rPlane) / 2.0));
            const double coordinate = criticalPlane(mPlane);
            const Vec3 mid = lerp(left, (coordinate - left[axis]) / (right[axis] - left[axis]), right);
            const double midHue = hueOf(mid);
            if (inCyclicOrder(leftHue, targetHue, midHue)) {
                right = mid;
                rPlane = mPlane;
            } else {
                left = mid;
                leftHue = midHue;
                lPlane = mPlane;
            }
        }
    }
    return {(left[0] + right[0]) / 2, (left[1] + right[1]) / 2, (left[2] + right[2]) / 2};
}

// Newton iteration on J for the exact hue and chroma; 0 when the answer is out of gamut.
quint32 findResultByJ(double hueRadians, double chroma, double y)
{
    const Viewing& vc = viewing();
    double j = std::sqrt(y) * 11.0;
    const double tInnerCoeff = 1 / std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    const double eHue = 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
    const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double hSin = std::sin(hueRadians), hCos = std::cos(hueRadians);
    for (int round = 0; round < 5; ++round) {
        const double jn = j / 100.0;
        const double alpha = chroma == 0.0 || j == 0.0 ? 0.0 : chroma / std::sqrt(jn);
        const double t = std::pow(alpha * tInnerCoeff, 1.0 / 0.9);
        const double ac = vc.aw * std::pow(jn, 1.0 / vc.c / vc.z);
        const double p2 = ac / vc.nbb;
        const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11 * t * hCos + 108.0 * t * hSin);
        const double a = gamma * hCos, b = gamma * hSin;
        const double rA = (460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0;
        const double gA = (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0;
        const double bA = (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0;
        const Vec3 linrgb = mul(Vec3{inverseChromaticAdaptation(rA), inverseChromaticAdaptation(gA),
                                     inverseChromaticAdaptation(bA)},
                                vc.linrgbFromScaledDiscount);
        if (linrgb[0] < 0 || linrgb[1] < 0 || linrgb[2] < 0)
            return 0;
        const double fnj = kYFromLinrgb[0] * linrgb[0] + kYFromLinrgb[1] * linrgb[1] + kYFromLinrgb[2] * linrgb[2];
        if (fnj <= 0)
            return 0;
        if (round == 4 || std::abs(fnj - y) < 0.002) {
            if (linrgb[0] > 100.01 || linrgb[1] > 100.01 || linrgb[2] > 100.01)
                return 0;
            return argbFromLinrgb(linrgb);
        }
        j = j - (fnj - y) * j / (2 * fnj);
    }
    return 0;
}

} // namespace

double yFromLstar(double lstar) { return 100.0 * labInvf((lstar + 16.0) / 116.0); }

double lstarFromArgb(quint32 argb)
{
    const Vec3 lin{linearized(int(argb >> 16 & 255)), linearized(int(argb >> 8 & 255)), linearized(int(argb & 255))};
    return 116.0 * labF(mul(lin, kSrgbToXyz)[1] / 100.0) - 16.0;
}

Hct Hct::fromArgb(quint32 argb)
{
    const Viewing& vc = viewing();
    const Vec3 lin{linearized(int(argb >> 16 & 255)), linearized(int(argb >> 8 & 255)), linearized(int(argb & 255))};
    const Vec3 cam = mul(mul(lin, kSrgbToXyz), kXyzToCam16);
    Vec3 adapted{};
    for (int i = 0; i < 3; ++i) {
        const double d = vc.rgbD[i] * cam[i];
        const double af = std::pow(vc.fl * std::abs(d) / 100.0, 0.42);
        adapted[i] = signum(d) * 400.0 * af / (af + 27.13);
    }
    const double rA = adapted[0], gA = adapted[1], bA = adapted[2];
    const double a = (11.0 * rA - 12.0 * gA + bA) / 11.0;
    const double b = (rA + gA - 2.0 * bA) / 9.0;
    const double u = (20.0 * rA + 20.0 * gA + 21.0 * bA) / 20.0;
    const double p2 = (40.0 * rA + 20.0 * gA + bA) / 20.0;
    const double hue = sanitizeDegrees(std::atan2(b, a) * 180.0 / kPi);
    const double j = 100.0 * std::pow(p2 * vc.nbb / vc.aw, vc.c * vc.z);
    const double huePrime = hue < 20.14 ? hue + 360 : hue;
    const double eHue = 0.25 * (std::cos(huePrime * kPi / 180.0 + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.ncb;
    const double t = p1 * std::sqrt(a * a + b * b) / (u + 0.305);
    const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    return Hct{hue, alpha * std::sqrt(j / 100.0), lstarFromArgb(argb)};
}

quint32 Hct::solve(double hue, double chroma, double tone)
{
    if (chroma < 0.0001 || tone < 0.0001 || tone > 99.9999)
        return argbFromLstar(tone);
    const double hueRadians = sanitizeDegrees(hue) / 180 * kPi;
    const double y = yFromLstar(tone);
    if (const quint32 exact = findResultByJ(hueRadians, chroma, y))
        return exact;
    return argbFromLinrgb(bisectToLimit(y, hueRadians));
}

TonalPalette TonalPalette::fromArgb(quint32 argb)
{
    const Hct h = Hct::fromArgb(argb);
    return TonalPalette(h.hue, h.chroma);
}

quint32 TonalPalette::tone(int t) const
{
    // Yellows at tone 99 come out greenish; the mean of 98 and 100 reads as the hue.
    if (t == 99 && _hue >= 105 && _hue < 125) {
        const quint32 a = tone(98), b = tone(100);
        auto avg = [&](int shift) { return int(std::floor(((a >> shift & 255) + (b >> shift & 255)) / 2.0 + 0.5)); };
        return argbFromRgb(avg(16), avg(8), avg(0));
    }
    return Hct::solve(_hue, _chroma, t);
}

} // namespace zn
