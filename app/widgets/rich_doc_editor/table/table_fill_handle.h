#pragma once
#include <QWidget>

#include <functional>

namespace zn {

// The small square at the bottom-right corner of the cell being edited: dragging it
// continues the cell's value over the cells it passes, a double press fills down the
// column. It never takes the focus, so the cell editor keeps its edit.
class TableFillHandle : public QWidget {
public:
    struct Callbacks {
        std::function<void()> down;
        std::function<void(QPoint globalPos)> move;
        std::function<void()> up;
    };
    TableFillHandle(QColor color, Callbacks callbacks, QWidget* parent);
    static constexpr int kHitSize = 16;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QColor _color;
    Callbacks _callbacks;
    bool _hovered = false;
    bool _pressed = false;
};

} // namespace zn
