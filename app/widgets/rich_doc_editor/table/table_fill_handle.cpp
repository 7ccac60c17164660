#include "widgets/rich_doc_editor/table/table_fill_handle.h"

#include <QMouseEvent>
#include <QPainter>

namespace zn {

TableFillHandle::TableFillHandle(QColor color, Callbacks callbacks, QWidget* parent)
    : QWidget(parent), _color(color), _callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("tableFillHandle"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::CrossCursor);
    resize(kHitSize, kHitSize);
}

void TableFillHandle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = _hovered ? 12 : 10;
    const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
    QColor fill = _color;
    if (_hovered)
        fill = QColor::fromHslF(fill.hslHueF(), fill.hslSaturationF(), std::min(1.0F, fill.lightnessF() + 0.2F),
                                fill.alphaF());
    QColor border = Qt::white;
    border.setAlphaF(_hovered ? 1.0F : 0.7F);
    p.setPen(QPen(border, _hovered ? 1.5 : 1));
    p.setBrush(fill);
    p.drawRect(square);
}

void TableFillHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    _pressed = true;
    if (_callbacks.down)
        _callbacks.down();
}

void TableFillHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (_pressed && _callbacks.move)
        _callbacks.move(event->globalPosition().toPoint());
}

void TableFillHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !_pressed)
        return;
    _pressed = false;
    if (_callbacks.up)
        _callbacks.up();
}

void TableFillHandle::enterEvent(QEnterEvent*)
{
    _hovered = true;
    update();
}

void TableFillHandle::leaveEvent(QEvent*)
{
    _hovered = false;
    update();
}

} // namespace zn
