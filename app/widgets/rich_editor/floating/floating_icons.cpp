#include "widgets/rich_editor/floating/floating_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace zn {

namespace {

void drawLetter(QPainter& p, const QString& letter, bool bold, bool italic, bool under, bool strike, int s)
{
    QFont f = p.font();
    f.setPixelSize(int(s * 0.8));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(under);
    f.setStrikeOut(strike);
    p.setFont(f);
    p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, letter);
}

void drawLines(QPainter& p, int s, Qt::Alignment align)
{
    const double widths[] = {0.8, 0.55, 0.8, 0.55};
    for (int i = 0; i < 4; ++i) {
        const double w = align == Qt::AlignJustify ? 0.8 : widths[i];
        const double y = s * (0.2 + 0.2 * i);
        double x = s * 0.1;
        if (align == Qt::AlignHCenter)
            x = (s - w * s) / 2;
        else if (align == Qt::AlignRight)
            x = s * 0.9 - w * s;
        p.drawLine(QPointF(x, y), QPointF(x + w * s, y));
    }
}

void drawSheet(QPainter& p, const QRectF& r) { p.drawRoundedRect(r, 2, 2); }

void paintFloatingIcon(QPainter& p, FloatingIcon kind, int s)
{
    const double u = s / 18.0;
    auto P = [u](double x, double y) { return QPointF(x * u, y * u); };
    switch (kind) {
    case FloatingIcon::formatPainter:
    case FloatingIcon::formatPainterFilled:
        if (kind == FloatingIcon::formatPainterFilled)
            p.setBrush(p.pen().color());
        p.drawRoundedRect(QRectF(P(2, 2), P(14, 7)), 1.5, 1.5);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QList<QPointF>{P(14, 4.5), P(16, 4.5), P(16, 9), P(9, 9), P(9, 11)});
        p.drawRect(QRectF(P(8, 11), P(10, 16)));
        break;
    case FloatingIcon::clearFormat:
        drawLetter(p, QStringLiteral("T"), true, false, false, false, s);
        p.drawLine(P(3, 15), P(15, 3));
        break;
    case FloatingIcon::sparkles: {
        QPainterPath star;
        star.moveTo(P(8, 2));
        star.quadTo(P(8, 8), P(14, 8));
        star.quadTo(P(8, 8), P(8, 14));
        star.quadTo(P(8, 8), P(2, 8));
        star.quadTo(P(8, 8), P(8, 2));
        p.drawPath(star);
        p.drawLine(P(14, 12), P(14, 16));
        p.drawLine(P(12, 14), P(16, 14));
        break;
    }
    case FloatingIcon::bold:
        drawLetter(p, QStringLiteral("B"), true, false, false, false, s);
        break;
    case FloatingIcon::italic:
        drawLetter(p, QStringLiteral("I"), false, true, false, false, s);
        break;
    case FloatingIcon::underline:
        drawLetter(p, QStringLiteral("U"), false, false, true, false, s);
        break;
    case FloatingIcon::strike:
        drawLetter(p, QStringLiteral("S"), false, false, false, true, s);
        break;
    case FloatingIcon::marker:
        p.drawPolygon(QList<QPointF>{P(5, 12), P(11, 3), P(14, 5), P(8, 14)});
        p.drawLine(P(5, 12), P(4, 15));
        p.drawLine(P(4, 15), P(8, 14));
        break;
    case FloatingIcon::letterA:
        drawLetter(p, QStringLiteral("A"), false, false, false, false, s);
        break;
    case FloatingIcon::link:
        p.drawRoundedRect(QRectF(P(1.5, 6), P(10, 12)), 3 * u, 3 * u);
        p.drawRoundedRect(QRectF(P(8, 6), P(16.5, 12)), 3 * u, 3 * u);
        break;
    case FloatingIcon::brokenLink:
        p.drawRoundedRect(QRectF(P(1.5, 6), P(8, 12)), 3 * u, 3 * u);
        p.drawRoundedRect(QRectF(P(10, 6), P(16.5, 12)), 3 * u, 3 * u);
        p.drawLine(P(9, 2), P(9, 4));
        p.drawLine(P(9, 14), P(9, 16));
        break;
    case FloatingIcon::chevronRight:
        p.drawPolyline(QList<QPointF>{P(7, 4), P(12, 9), P(7, 14)});
        break;
    case FloatingIcon::chevronUp:
        p.drawPolyline(QList<QPointF>{P(4, 11), P(9, 6), P(14, 11)});
        break;
    case FloatingIcon::copy:
        drawSheet(p, QRectF(P(2, 2), P(12, 13)));
        drawSheet(p, QRectF(P(6, 5), P(16, 16)));
        break;
    case FloatingIcon::cut:
        p.drawEllipse(QRectF(P(2, 11), P(7, 16)));
        p.drawEllipse(QRectF(P(11, 11), P(16, 16)));
        p.drawLine(P(6, 11), P(13, 2));
        p.drawLine(P(12, 11), P(5, 2));
        break;
    case FloatingIcon::paste:
        drawSheet(p, QRectF(P(3, 3), P(15, 16.5)));
        p.drawRect(QRectF(P(6.5, 1.5), P(11.5, 4.5)));
        break;
    case FloatingIcon::pastePlain:
        drawSheet(p, QRectF(P(3, 3), P(15, 16.5)));
        p.drawLine(P(6, 8), P(12, 8));
        p.drawLine(P(9, 8), P(9, 14));
        break;
    case FloatingIcon::alignLeft:
        drawLines(p, s, Qt::AlignLeft);
        break;
    case FloatingIcon::alignCenter:
        drawLines(p, s, Qt::AlignHCenter);
        break;
    case FloatingIcon::alignRight:
        drawLines(p, s, Qt::AlignRight);
        break;
    case FloatingIcon::alignJustify:
        drawLines(p, s, Qt::AlignJustify);
        break;
    case FloatingIcon::selectAll: {
        QPen dashed = p.pen();
        dashed.setStyle(Qt::DashLine);
        p.setPen(dashed);
        p.drawRect(QRectF(P(2, 2), P(16, 16)));
        break;
    }
    case FloatingIcon::globe:
        p.drawEllipse(QRectF(P(2, 2), P(16, 16)));
        p.drawEllipse(QRectF(P(6, 2), P(12, 16)));
        p.drawLine(P(2, 9), P(16, 9));
        break;
    case FloatingIcon::folder:
        p.drawPolygon(QList<QPointF>{P(2, 4), P(7, 4), P(9, 6), P(16, 6), P(16, 15), P(2, 15)});
        break;
    case FloatingIcon::pen:
        p.drawPolygon(QList<QPointF>{P(3, 15), P(4, 11), P(12, 3), P(15, 6), P(7, 14)});
        break;
    case FloatingIcon::bin:
        p.drawLine(P(3, 5), P(15, 5));
        p.drawRect(QRectF(P(5, 5), P(13, 16)));
        p.drawLine(P(7.5, 2.5), P(10.5, 2.5));
        break;
    case FloatingIcon::enter:
        p.drawPolyline(QList<QPointF>{P(15, 3), P(15, 11), P(4, 11)});
        p.drawPolyline(QList<QPointF>{P(7, 8), P(4, 11), P(7, 14)});
        break;
    case FloatingIcon::check:
        p.drawPolyline(QList<QPointF>{P(3, 9), P(7, 13), P(15, 5)});
        break;
    case FloatingIcon::cross:
        p.drawLine(P(4, 4), P(14, 14));
        p.drawLine(P(14, 4), P(4, 14));
        break;
    }
}

} // namespace

QIcon floatingIcon(FloatingIcon kind, const QColor& ink, int size)
{
    QIcon icon;
    for (const qreal dpr : {1.0, 2.0}) {
        QPixmap pm(QSize(size, size) * dpr);
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        paintFloatingIcon(p, kind, size);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace zn
