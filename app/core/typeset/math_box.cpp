#include "core/typeset/math_box.h"

#include "utils/log_categories.h"

#include <QPainter>
#include <cmath>

namespace zn {

MathBox::MathBox(qreal width, qreal height, qreal depth, std::vector<Run> runs,
                 std::vector<Rule> rules, std::vector<Stroke> strokes)
    : _d(std::make_shared<const Data>(
          Data{width, height, depth, std::move(runs), std::move(rules), std::move(strokes)}))
{
}

void MathBox::paint(QPainter& painter, QPointF origin) const
{
    if (!_d)
        return;
    painter.save();
    for (const Rule& rule : _d->rules)
        painter.fillRect(rule.rect.translated(origin), QColor::fromRgba(rule.color));
    if (!_d->strokes.empty()) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        for (const Stroke& s : _d->strokes) {
            const QPainterPath path = s.path.translated(origin);
            if (s.width > 0) {
                painter.strokePath(path, QPen(QColor::fromRgba(s.color), s.width, Qt::SolidLine,
                                              Qt::RoundCap, Qt::RoundJoin));
            } else {
                painter.fillPath(path, QColor::fromRgba(s.color));
            }
        }
    }
    for (const Run& run : _d->runs) {
        painter.setPen(QColor::fromRgba(run.color));
        painter.drawGlyphRun(origin, run.glyphs);
    }
    painter.restore();
}

QImage MathBox::toImage(qreal dpr, int padding) const
{
    const qreal w = (width() + 2 * padding) * dpr;
    const qreal h = (height() + depth() + 2 * padding) * dpr;
    if (!(w <= kMaxImageSide && h <= kMaxImageSide && dpr > 0)) {
        qCWarning(lcEditor) << "Formula picture too large:" << w << "x" << h;
        return {};
    }
    QImage image(QSize(std::max(1, int(std::ceil(w))), std::max(1, int(std::ceil(h)))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    paint(painter, QPointF(padding, padding + height()));
    return image;
}

} // namespace zn
