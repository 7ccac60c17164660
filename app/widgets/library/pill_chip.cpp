#include "widgets/library/pill_chip.h"

#include <QPainter>
#include <QPainterPath>

namespace zn {

PillChip::PillChip(const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 0.95);
    setFont(f);
}

void PillChip::setActiveColor(const QColor& c)
{
    _active = c;
    update();
}

void PillChip::setSelected(bool on)
{
    _selected = on;
    update();
}

QSize PillChip::sizeHint() const
{
    QFont f = font();
    f.setWeight(QFont::DemiBold);
    const QFontMetrics fm(f);
    return {fm.horizontalAdvance(text()) + 22, fm.height() + 10};
}

void PillChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const QColor active = _active.isValid() ? _active : pal.color(QPalette::Highlight);
    const QColor fg = pal.color(QPalette::WindowText);
    const bool on = _selected;
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    QColor fill = on ? active : fg;
    fill.setAlphaF(on ? 0.24 : (underMouse() ? 0.10 : 0.05));
    p.fillPath(path, fill);
    QColor border = on ? active : fg;
    border.setAlphaF(on ? 0.30 : 0.14);
    p.setPen(QPen(hasFocus() ? active : border, hasFocus() ? 1.5 : 1));
    p.drawPath(path);
    QFont f = font();
    if (on)
        f.setWeight(QFont::DemiBold);
    p.setFont(f);
    QColor ink = on ? active : fg;
    if (!on)
        ink.setAlphaF(0.7);
    p.setPen(ink);
    p.drawText(rect(), Qt::AlignCenter, text());
}

ChipFlowLayout::ChipFlowLayout(QWidget* parent, int spacing) : QLayout(parent), _gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

ChipFlowLayout::~ChipFlowLayout()
{
    for (QLayoutItem* item : _items)
        delete item;
}

void ChipFlowLayout::addItem(QLayoutItem* item) { _items.push_back(item); }

QLayoutItem* ChipFlowLayout::itemAt(int i) const { return i >= 0 && i < count() ? _items[size_t(i)] : nullptr; }

QLayoutItem* ChipFlowLayout::takeAt(int i)
{
    if (i < 0 || i >= count())
        return nullptr;
    QLayoutItem* item = _items[size_t(i)];
    _items.erase(_items.begin() + i);
    return item;
}

QSize ChipFlowLayout::minimumSize() const
{
    QSize s;
    for (QLayoutItem* item : _items)
        s = s.expandedTo(item->minimumSize());
    return s;
}

void ChipFlowLayout::setGeometry(const QRect& r)
{
    QLayout::setGeometry(r);
    arrange(r, true);
}

int ChipFlowLayout::arrange(const QRect& r, bool apply) const
{
    int x = r.x();
    int y = r.y();
    int lineHeight = 0;
    for (QLayoutItem* item : _items) {
        const QSize s = item->sizeHint();
        if (x + s.width() > r.right() + 1 && lineHeight > 0) {
            x = r.x();
            y += lineHeight + _gap;
            lineHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), s));
        x += s.width() + _gap;
        lineHeight = std::max(lineHeight, s.height());
    }
    return y + lineHeight - r.y();
}

} // namespace zn
