#pragma once
#include <QElapsedTimer>
#include <QEvent>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <functional>
#include <utility>

namespace zn {

// A thin strip along an edge that turns horizontal drags into start / move / end calls
// (the end with the release velocity in pixels per second, positive rightwards). A press
// that turns out to be a click or a vertical drag is handed on, press, moves and release,
// to what lies underneath, so the strip swallows neither clicks nor scrolling at the edge.
class EdgeDragStrip : public QWidget {
public:
    struct Hooks {
        std::function<void()> start;
        std::function<void(double dx)> move;
        std::function<void(double velocity)> end;
    };
    static constexpr int kDragSlop = 6;

    EdgeDragStrip(Hooks hooks, QWidget* parent);
    bool dragging() const { return _dragging; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    double velocity() const;
    // Starts handing the gesture to the widget under the strip; false when there is none.
    bool passThrough(Qt::KeyboardModifiers mods);
    void forward(QEvent::Type type, const QPointF& localPos, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);

    Hooks _hooks;
    bool _pressed = false;
    bool _dragging = false;
    QPointer<QWidget> _target; // while handing on
    QPointF _pressPos;
    double _lastX = 0;
    QElapsedTimer _clock;
    std::deque<std::pair<qint64, double>> _samples; // (ms, global x) of the last moves
};

} // namespace zn
