#include "widgets/chrome/menu/frosted_menu_row.h"

#include "utils/color_utils.h"
#include "widgets/chrome/menu/chrome_glyphs.h"

#include <QMouseEvent>
#include <QPainter>

namespace zn {
namespace {
QColor rowColor(quint32 argb) { return QColor::fromRgba(argb); }
} // namespace

FrostedMenuRow::FrostedMenuRow(const FrostedMenuEntry& entry, quint32 onSurface, QWidget* parent)
    : QWidget(parent), _entry(entry), _onSurface(onSurface)
{
    setAttribute(Qt::WA_Hover);
    if (_entry.selectable())
        setCursor(Qt::PointingHandCursor);
    setAccessibleName(_entry.label);
    setToolTip(_entry.tooltip.value_or(_entry.label));
}

QSize FrostedMenuRow::sizeHint() const
{
    if (_entry.isDivider)
        return {100, 7};
    if (_entry.isHeader)
        return {100, 30};
    return {100, 38};
}

void FrostedMenuRow::setHovered(bool on)
{
    if (_hovered == on)
        return;
    _hovered = on;
    update();
}

void FrostedMenuRow::enterEvent(QEnterEvent*)
{
    if (_entry.selectable())
        Q_EMIT hoverRequested();
}

void FrostedMenuRow::leaveEvent(QEvent*) { setHovered(false); }

void FrostedMenuRow::mousePressEvent(QMouseEvent* event)
{
    event->accept(); // a press on any row stays inside the menu
}

void FrostedMenuRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && _entry.selectable() && rect().contains(event->position().toPoint()))
        Q_EMIT chosen();
}

void FrostedMenuRow::paintEvent(QPaintEvent*)
{
    if (_entry.isDivider)
        return; // a separator is an empty gap
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const quint32 text = KXwithOpacity(_onSurface, 0.85);
    const quint32 disabled = KXwithOpacity(_onSurface, 0.3);
    QFont f = font();
    if (_entry.isHeader) {
        const quint32 ink = KXwithOpacity(_onSurface, 0.5);
        int x = 14;
        f.setPixelSize(12);
        f.setWeight(QFont::Bold);
        p.setFont(f);
        p.setPen(rowColor(ink));
        const QRect band(0, 8, width(), height() - 12);
        if (!_entry.icon.isEmpty()) {
            QFont icon = f;
            icon.setPixelSize(15);
            p.setFont(icon);
            p.drawText(QRect(x, band.top(), 15, band.height()), Qt::AlignCenter, chromeGlyph(_entry.icon));
            x += 15 + 8;
            p.setFont(f);
        }
        p.drawText(QRect(x, band.top(), width() - x - 14, band.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(_entry.label, Qt::ElideRight, width() - x - 14));
        return;
    }
    if (_hovered && _entry.selectable())
        p.fillRect(rect(), rowColor(KXwithOpacity(_onSurface, 0.06)));
    const quint32 labelColor = _entry.enabled ? _entry.color.value_or(text) : disabled;
    const quint32 iconColor = _entry.enabled ? _entry.iconColor.value_or(_entry.color.value_or(text)) : disabled;
    int x = 14;
    const int right = width() - 14;
    if (!_entry.icon.isEmpty()) {
        QFont icon = f;
        icon.setPixelSize(16);
        p.setFont(icon);
        p.setPen(rowColor(iconColor));
        p.drawText(QRect(x, 0, 18, height()), Qt::AlignCenter, chromeGlyph(_entry.icon));
        x += 18 + 12;
    }
    int labelRight = right;
    if (_entry.checked) {
        QFont check = f;
        check.setPixelSize(14);
        p.setFont(check);
        p.setPen(rowColor(labelColor));
        p.drawText(QRect(right - 16, 0, 16, height()), Qt::AlignCenter, QStringLiteral("✓"));
        labelRight -= 16 + 8;
    }
    if (_entry.shortcut) {
        QFont mono(QStringLiteral("monospace"));
        mono.setStyleHint(QFont::Monospace);
        mono.setPixelSize(11);
        p.setFont(mono);
        const int w = p.fontMetrics().horizontalAdvance(*_entry.shortcut) + 12;
        const QRect box(labelRight - w, (height() - 18) / 2, w, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(rowColor(KXwithOpacity(_onSurface, 0.08)));
        p.drawRoundedRect(box, 4, 4);
        p.setPen(rowColor(KXwithOpacity(_onSurface, 0.5)));
        p.drawText(box, Qt::AlignCenter, *_entry.shortcut);
        labelRight = box.left() - 12;
    }
    f.setPixelSize(13);
    if (_entry.checked)
        f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(rowColor(labelColor));
    p.drawText(QRect(x, 0, labelRight - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(_entry.label, Qt::ElideRight, labelRight - x));
}

} // namespace zn
