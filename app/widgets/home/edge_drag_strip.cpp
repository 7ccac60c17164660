#include "widgets/home/edge_drag_strip.h"

#include <QApplication>
#include <QMouseEvent>

#include <cmath>

namespace zn {
namespace {

constexpr qint64 kVelocityWindowMs = 100;

} // namespace

EdgeDragStrip::EdgeDragStrip(Hooks hooks, QWidget* parent) : QWidget(parent), _hooks(std::move(hooks))
{
    setAttribute(Qt::WA_NoSystemBackground);
    _clock.start();
}

void EdgeDragStrip::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    _pressed = true;
    _dragging = false;
    _target = nullptr;
    _pressPos = e->position();
    _lastX = e->globalPosition().x();
    _samples.clear();
    _samples.emplace_back(_clock.elapsed(), _lastX);
    e->accept();
}

void EdgeDragStrip::mouseMoveEvent(QMouseEvent* e)
{
    if (!_pressed)
        return;
    if (_target) {
        forward(QEvent::MouseMove, e->position(), e->buttons(), e->modifiers());
        return;
    }
    const QPointF moved = e->position() - _pressPos;
    if (!_dragging) {
        if (std::abs(moved.x()) < kDragSlop && std::abs(moved.y()) < kDragSlop)
            return;
        if (std::abs(moved.x()) < std::abs(moved.y())) {
            // Not ours: a vertical drag (a scrollbar, a selection) goes on underneath.
            if (passThrough(e->modifiers()))
                forward(QEvent::MouseMove, e->position(), e->buttons(), e->modifiers());
            return;
        }
        _dragging = true;
        if (_hooks.start)
            _hooks.start();
    }
    const double x = e->globalPosition().x();
    const qint64 now = _clock.elapsed();
    _samples.emplace_back(now, x);
    while (_samples.size() > 2 && now - _samples.front().first > kVelocityWindowMs)
        _samples.pop_front();
    if (_hooks.move)
        _hooks.move(x - _lastX);
    _lastX = x;
}

double EdgeDragStrip::velocity() const
{
    if (_samples.size() < 2)
        return 0;
    const auto& [t0, x0] = _samples.front();
    const auto& [t1, x1] = _samples.back();
    // Moves within one millisecond count as one: a fling, not a standstill.
    return (x1 - x0) * 1000.0 / double(std::max<qint64>(1, t1 - t0));
}

void EdgeDragStrip::mouseReleaseEvent(QMouseEvent* e)
{
    if (!_pressed || e->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    _pressed = false;
    if (_dragging) {
        _dragging = false;
        const double v = velocity();
        _samples.clear();
        if (_hooks.end)
            _hooks.end(v);
        return;
    }
    if (_target || passThrough(e->modifiers()))
        forward(QEvent::MouseButtonRelease, e->position(), Qt::NoButton, e->modifiers());
    _target = nullptr;
}

bool EdgeDragStrip::passThrough(Qt::KeyboardModifiers mods)
{
    QWidget* host = parentWidget();
    if (!host)
        return false;
    const QPoint inHost = mapToParent(_pressPos.toPoint());
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    QWidget* under = host->childAt(inHost);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    if (!under || under == this)
        return false;
    _target = under;
    forward(QEvent::MouseButtonPress, _pressPos, Qt::LeftButton, mods);
    return true;
}

void EdgeDragStrip::forward(QEvent::Type type, const QPointF& localPos, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    if (!_target)
        return;
    const QPointF global = mapToGlobal(localPos);
    const QPointF at = _target->mapFromGlobal(global);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, global, button, buttons, mods);
    QApplication::sendEvent(_target, &event);
}

} // namespace zn
