#include "widgets/tabs/tab_strip.h"

#include "core/tabs/tab_strip_layout.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace zn {

namespace {

constexpr int kPad = 10;
constexpr int kSlot = 18;
constexpr int kFlare = 15;

QColor subtleInk(const QColor& c)
{
    QColor ink = c.lightnessF() > 0.5 ? QColor(0, 0, 0) : QColor(255, 255, 255);
    ink.setAlphaF(c.lightnessF() > 0.5 ? 0.65 : 0.75);
    return ink;
}

QColor withAlpha(QColor c, double a)
{
    c.setAlphaF(c.alphaF() * a);
    return c;
}

QPainterPath chromeTabPath(double a, double h)
{
    QPainterPath p;
    p.moveTo(0, h);
    p.quadTo(kFlare, h, kFlare, h - kFlare);
    p.lineTo(kFlare, 10);
    p.quadTo(kFlare, 0, kFlare + 10, 0);
    p.lineTo(a - kFlare - 10, 0);
    p.quadTo(a - kFlare, 0, a - kFlare, 10);
    p.lineTo(a - kFlare, h - kFlare);
    p.quadTo(a - kFlare, h, a, h);
    return p;
}

} // namespace

TabStrip::TabStrip(TabBar* bar, QWidget* parent)
    : QWidget(parent)
    , _bar(bar)
{
    setMouseTracking(true);
    setFixedHeight(int(kTabHeight));
    setAttribute(Qt::WA_Hover);
    _dragDelay.setSingleShot(true);
    _dragDelay.setInterval(kDragDelayMs);
    connect(&_dragDelay, &QTimer::timeout, this, [this] {
        if (_pressed >= 0) {
            _dragging = true;
            setCursor(Qt::ClosedHandCursor);
        }
    });
}

void TabStrip::setTabs(std::vector<TabView> tabs, int active)
{
    _tabs = std::move(tabs);
    _active = active;
    if (_hover >= count())
        _hover = -1;
    relayout();
}

void TabStrip::setAvailableWidth(int width)
{
    _available = width;
    relayout();
}

void TabStrip::relayout()
{
    const TabWidths w = tabWidths(_available, count());
    _activeWidth = w.active;
    _inactiveWidth = w.inactive;
    const QSize hint = sizeHint();
    setFixedWidth(std::max(hint.width(), _available));
    update();
}

QSize TabStrip::sizeHint() const
{
    double width = kTabLeadGap + kNewTabButtonWidth;
    for (int i = 0; i < count(); ++i)
        width += i == _active ? _activeWidth : _inactiveWidth;
    return {int(std::ceil(width)), int(kTabHeight)};
}

QRect TabStrip::tabRect(int index) const
{
    if (index < 0 || index >= count())
        return {};
    double x = kTabLeadGap;
    for (int i = 0; i < index; ++i)
        x += i == _active ? _activeWidth : _inactiveWidth;
    const double w = index == _active ? _activeWidth : _inactiveWidth;
    return QRect(int(x), 0, int(w), int(kTabHeight));
}

QRect TabStrip::closeRect(int index) const
{
    const QRect r = tabRect(index);
    if (r.isEmpty())
        return {};
    return QRect(r.right() - kPad - kSlot + 1, (r.height() - kSlot) / 2, kSlot, kSlot);
}

QRect TabStrip::newTabRect() const
{
    const QRect last = tabRect(count() - 1);
    const int x = last.isEmpty() ? int(kTabLeadGap) : last.right() + 1;
    return QRect(x, 0, int(kNewTabButtonWidth), int(kTabHeight));
}

int TabStrip::tabAt(const QPoint& pos) const
{
    for (int i = 0; i < count(); ++i)
        if (tabRect(i).contains(pos))
            return i;
    return -1;
}

bool TabStrip::showsClose(int index) const { return index == _active || index == _hover; }

void TabStrip::setHover(int index)
{
    if (index == _hover)
        return;
    _hover = index;
    update();
    if (index >= 0)
        Q_EMIT _bar->hoverStarted(index);
    else
        Q_EMIT _bar->hoverEnded();
}

void TabStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor barColor = palette().color(QPalette::Window);
    p.fillRect(rect(), barColor);
    const QColor barInk = subtleInk(barColor);
    QFont font = this->font();
    font.setPixelSize(12);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.15);

    for (int i = 0; i < count(); ++i) {
        const TabView& tab = _tabs[size_t(i)];
        const QRect r = tabRect(i);
        const bool active = i == _active;
        const QColor paper = tab.paper.isValid() ? tab.paper : palette().color(QPalette::Base);
        const QColor ink = subtleInk(paper);
        if (active) {
            const QPainterPath path = chromeTabPath(r.width() + 2.0 * kFlare, r.height()).translated(r.x() - kFlare, 0);
            QPainterPath fill = path;
            fill.closeSubpath();
            p.fillPath(fill, paper);
            const QColor edge = TabBar::edgeColor(paper, barColor);
            if (edge.isValid()) {
                p.setPen(QPen(edge, 1));
                p.drawPath(path);
            }
        }
        if (_dragging && i == _dropTarget && i != _pressed)
            p.fillRect(QRect(r.x() - 3, (r.height() - 28) / 2, 2, 28), palette().color(QPalette::Highlight));

        enum class Slot { close, dirtyDot, empty, none } slot = Slot::none;
        if (showsClose(i))
            slot = Slot::close;
        else if (r.width() >= kTabSlotMinWidth)
            slot = tab.dirty ? Slot::dirtyDot : Slot::empty;
        QRect text = r.adjusted(kPad, 0, -kPad, 0);
        if (slot != Slot::none)
            text.setRight(text.right() - kSlot - 6);
        font.setWeight(active ? QFont::Medium : QFont::Normal);
        p.setFont(font);
        p.setPen(active ? ink : withAlpha(barInk, i == _hover ? 0.8 : 0.6));
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(font).elidedText(tab.title, Qt::ElideRight, text.width()));
        const QRect slotBox = closeRect(i);
        if (slot == Slot::close) {
            const QColor base = active ? ink : barInk;
            const bool overClose = i == _hover && _hoverClose;
            if (overClose) {
                p.setPen(Qt::NoPen);
                p.setBrush(withAlpha(base, 0.10));
                p.drawRoundedRect(slotBox, 4, 4);
            }
            p.setPen(QPen(withAlpha(base, overClose ? 0.7 : 0.45), 1.4));
            const QRectF x = QRectF(slotBox).adjusted(5, 5, -5, -5);
            p.drawLine(x.topLeft(), x.bottomRight());
            p.drawLine(x.topRight(), x.bottomLeft());
        } else if (slot == Slot::dirtyDot) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(barInk, 0.55));
            p.drawEllipse(QRectF(slotBox.center().x() - 3.0, slotBox.center().y() - 3.0, 7, 7));
        }
    }
    // The new-tab button.
    const QRect plus = newTabRect();
    const QColor iconColor = palette().color(QPalette::WindowText);
    const bool overPlus = plus.contains(mapFromGlobal(QCursor::pos())) && underMouse();
    if (overPlus) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(iconColor, 0.08));
        p.drawRoundedRect(plus.adjusted(0, 3, 0, -3), 6, 6);
    }
    p.setPen(QPen(withAlpha(iconColor, overPlus ? 0.8 : 0.5), 1.6));
    const QPointF c = QRectF(plus).center();
    p.drawLine(QPointF(c.x() - 6, c.y()), QPointF(c.x() + 6, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - 6), QPointF(c.x(), c.y() + 6));
}

void TabStrip::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const int i = tabAt(pos);
    if (newTabRect().contains(pos)) {
        if (event->button() == Qt::LeftButton)
            Q_EMIT _bar->newTabRequested();
        else if (event->button() == Qt::RightButton)
            Q_EMIT _bar->newTabMenuRequested(event->globalPosition().toPoint());
        return;
    }
    if (i < 0)
        return;
    if (event->button() == Qt::MiddleButton) {
        Q_EMIT _bar->closeRequested(i);
        return;
    }
    if (event->button() == Qt::RightButton) {
        Q_EMIT _bar->contextMenuRequested(i, event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (showsClose(i) && closeRect(i).contains(pos)) {
        Q_EMIT _bar->closeRequested(i);
        return;
    }
    _pressed = i;
    _dragPos = pos;
    _dragDelay.start();
    Q_EMIT _bar->activateRequested(i);
}

void TabStrip::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (_dragging) {
        _dragPos = pos;
        _dropTarget = tabAt(pos);
        update();
        return;
    }
    const int i = tabAt(pos);
    const bool overClose = i >= 0 && closeRect(i).contains(pos);
    if (overClose != _hoverClose) {
        _hoverClose = overClose;
        update();
    }
    setHover(i);
    update(newTabRect());
}

void TabStrip::mouseReleaseEvent(QMouseEvent* event)
{
    _dragDelay.stop();
    const int from = _pressed;
    const bool dragging = _dragging;
    _pressed = -1;
    _dragging = false;
    _dropTarget = -1;
    unsetCursor();
    update();
    if (!dragging || from < 0)
        return;
    const QPoint pos = event->position().toPoint();
    const QPoint inBar = mapTo(_bar, pos);
    if (inBar.y() < -kPopOutMargin || inBar.y() > _bar->height() + kPopOutMargin) {
        Q_EMIT _bar->popOutRequested(from);
        return;
    }
    const int to = tabAt(pos);
    if (to >= 0 && to != from)
        Q_EMIT _bar->reorderRequested(from, to);
}

void TabStrip::leaveEvent(QEvent*)
{
    _hoverClose = false;
    setHover(-1);
    update();
}

void TabStrip::wheelEvent(QWheelEvent* event)
{
    // The ordinary vertical wheel scrolls the strip sideways.
    auto* scroll = qobject_cast<QScrollArea*>(parentWidget() ? parentWidget()->parentWidget() : nullptr);
    if (!scroll) {
        event->ignore();
        return;
    }
    QScrollBar* bar = scroll->horizontalScrollBar();
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    bar->setValue(std::clamp(bar->value() - delta, bar->minimum(), bar->maximum()));
    event->accept();
}

} // namespace zn
