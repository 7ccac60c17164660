#pragma once
#include "widgets/tabs/tab_bar.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace zn {

// The painted row of tabs inside the bar's scroll area. Activation happens on the press;
// a held press (400 ms) starts a drag that reorders on release over another tab or pops
// the tab out when released well above or below the bar.
class TabStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDragDelayMs = 400;
    static constexpr int kPopOutMargin = 60;

    TabStrip(TabBar* bar, QWidget* parent = nullptr);

    void setTabs(std::vector<TabView> tabs, int active);
    void setAvailableWidth(int width);
    int count() const { return int(_tabs.size()); }
    int activeIndex() const { return _active; }
    QRect tabRect(int index) const;
    QRect closeRect(int index) const;
    QRect newTabRect() const;
    int tabAt(const QPoint& pos) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool showsClose(int index) const;
    void setHover(int index);
    void relayout();

    TabBar* _bar;
    std::vector<TabView> _tabs;
    int _active = 0;
    int _available = 600;
    double _activeWidth = 200;
    double _inactiveWidth = 200;
    int _hover = -1;
    bool _hoverClose = false;
    int _pressed = -1;
    bool _dragging = false;
    int _dropTarget = -1;
    QPoint _dragPos;
    QTimer _dragDelay;
};

} // namespace zn
