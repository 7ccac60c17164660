#include "widgets/chrome/frost/backdrop_blur.h"

#include "widgets/chrome/frost/frost_style.h"

#include <QtMath>
#include <algorithm>
#include <vector>

namespace zn {
namespace {

// Box widths whose three passes approximate a Gaussian of sigma (Kovesi's rule).
std::array<int, 3> boxesForGauss(double sigma)
{
    const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int wl = int(std::floor(ideal));
    if (wl % 2 == 0)
        --wl;
    const int wu = wl + 2;
    const double mIdeal = (12 * sigma * sigma - 3.0 * wl * wl - 4.0 * 3 * wl - 3 * 3) / (-4.0 * wl - 4);
    const int m = int(std::round(mIdeal));
    std::array<int, 3> sizes{};
    for (int i = 0; i < 3; ++i)
        sizes[size_t(i)] = i < m ? wl : wu;
    return sizes;
}

// One box pass along rows (horizontal) or columns, with the edge pixels repeated.
void boxPass(QImage& img, int radius, bool horizontal)
{
    if (radius <= 0)
        return;
    const int w = img.width();
    const int h = img.height();
    const int lines = horizontal ? h : w;
    const int len = horizontal ? w : h;
    std::vector<quint32> line(static_cast<size_t>(len));
    const int window = 2 * radius + 1;
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> quint32& {
            return horizontal ? reinterpret_cast<quint32*>(img.scanLine(l))[i]
                              : reinterpret_cast<quint32*>(img.scanLine(i))[l];
        };
        for (int i = 0; i < len; ++i)
            line[size_t(i)] = at(i);
        int sum[4] = {0, 0, 0, 0};
        auto add = [&](quint32 p, int sign) {
            sum[0] += sign * int((p >> 24) & 0xFF);
            sum[1] += sign * int((p >> 16) & 0xFF);
            sum[2] += sign * int((p >> 8) & 0xFF);
            sum[3] += sign * int(p & 0xFF);
        };
        auto px = [&](int i) { return line[size_t(std::clamp(i, 0, len - 1))]; };
        for (int i = -radius; i <= radius; ++i)
            add(px(i), 1);
        for (int i = 0; i < len; ++i) {
            at(i) = (quint32(sum[0] / window) << 24) | (quint32(sum[1] / window) << 16) |
                    (quint32(sum[2] / window) << 8) | quint32(sum[3] / window);
            add(px(i + radius + 1), 1);
            add(px(i - radius), -1);
        }
    }
}

void saturate(QImage& img, double s)
{
    if (qFuzzyCompare(s, 1.0))
        return;
    const auto m = saturationMatrix(s);
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const quint32 p = row[x];
            const double r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            const quint32 a = p >> 24;
            // Premultiplied channels stay within the alpha.
            auto ch = [&](int k) {
                const double v = m[size_t(k * 5)] * r + m[size_t(k * 5 + 1)] * g + m[size_t(k * 5 + 2)] * b;
                return quint32(std::clamp(int(std::lround(v)), 0, int(a)));
            };
            row[x] = (a << 24) | (ch(0) << 16) | (ch(1) << 8) | ch(2);
        }
    }
}

} // namespace

QImage blurBackdrop(const QImage& source, double sigma, double saturation)
{
    if (source.isNull())
        return {};
    // Large sigmas are blurred at a reduced scale: same look, a fraction of the work.
    const double scale = sigma > 4 ? 4.0 / sigma : 1.0;
    const QSize small(std::max(1, int(source.width() * scale)), std::max(1, int(source.height() * scale)));
    QImage img = source.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                     .scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double s = sigma * scale;
    if (s > 0.3) {
        for (int box : boxesForGauss(s)) {
            boxPass(img, (box - 1) / 2, true);
            boxPass(img, (box - 1) / 2, false);
        }
    }
    saturate(img, saturation);
    if (img.size() != source.size())
        img = img.scaled(source.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return img;
}

} // namespace zn
