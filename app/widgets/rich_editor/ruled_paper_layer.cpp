#include "widgets/rich_editor/ruled_paper_layer.h"

#include <QPainter>

#include <cmath>

namespace zn {

Qt::PenStyle RuledPaperLayer::penStyleFor(const QString& lineStyle)
{
    if (lineStyle == QLatin1String("dashed"))
        return Qt::DashLine;
    if (lineStyle == QLatin1String("dotted"))
        return Qt::DotLine;
    return Qt::SolidLine;
}

void RuledPaperLayer::paint(QPainter& painter, DocumentView&, const QRectF& visibleRect)
{
    if (!paints())
        return;
    const qreal unit = _look.ruleUnit;
    QPen pen(_look.color, 1, _look.style);
    pen.setCosmetic(true);
    painter.setPen(pen);
    const qreal origin = _look.top + _look.baseline;
    if (_look.lined) {
        const qreal first = origin + std::max<qreal>(0, std::ceil((visibleRect.top() - origin) / unit)) * unit;
        for (qreal y = first; y <= visibleRect.bottom() + unit; y += unit)
            painter.drawLine(QPointF(visibleRect.left(), std::round(y) - 0.5),
                             QPointF(visibleRect.right(), std::round(y) - 0.5));
    }
    if (_look.grid)
        for (qreal x = visibleRect.left() + unit; x < visibleRect.right(); x += unit)
            painter.drawLine(QPointF(std::round(x) - 0.5, visibleRect.top()), QPointF(std::round(x) - 0.5, visibleRect.bottom()));
}

} // namespace zn
