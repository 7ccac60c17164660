#include "core/editor/paste/image_rotation.h"

#include <QBuffer>
#include <QImage>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace zn {

QSizeF largestInscribedRect(double w, double h, double a)
{
    if (w <= 0 || h <= 0)
        return {0, 0};
    const double s = std::abs(std::sin(a));
    const double c = std::abs(std::cos(a));
    const bool wide = w >= h;
    const double longSide = wide ? w : h;
    const double shortSide = wide ? h : w;
    if (shortSide <= 2.0 * s * c * longSide || std::abs(s - c) < 1e-10) {
        const double x = 0.5 * shortSide;
        const double xs = s == 0 ? longSide : x / s;
        const double xc = c == 0 ? shortSide : x / c;
        return wide ? QSizeF(xs, xc) : QSizeF(xc, xs);
    }
    const double k = c * c - s * s;
    return {(w * c - h * s) / k, (h * c - w * s) / k};
}

std::optional<QByteArray> rotateAndAutoCropImageBytes(const QByteArray& bytes, double angle)
{
    const double turn = std::fmod(std::fmod(angle, 360.0) + 360.0, 360.0);
    QImage source = QImage::fromData(bytes);
    if (source.isNull())
        return std::nullopt;
    QImage out;
    if (turn == 0) {
        out = source;
    } else if (std::fmod(turn, 90.0) == 0) {
        out = source.transformed(QTransform().rotate(turn), Qt::FastTransformation);
    } else {
        source = source.convertToFormat(QImage::Format_ARGB32);
        const QImage turned = source.transformed(QTransform().rotate(turn), Qt::FastTransformation);
        const QSizeF keep = largestInscribedRect(source.width(), source.height(), turn * M_PI / 180.0);
        const int cw = std::clamp(int(std::floor(keep.width())), 1, turned.width());
        const int ch = std::clamp(int(std::floor(keep.height())), 1, turned.height());
        out = turned.copy((turned.width() - cw) / 2, (turned.height() - ch) / 2, cw, ch);
    }
    if (out.isNull())
        return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !out.save(&buffer, "PNG") || png.isEmpty())
        return std::nullopt;
    return png;
}

} // namespace zn
