#include "widgets/home/home_workspace.h"

#include "widgets/chrome/controls/focus_mode_exit_button.h"
#include "widgets/home/edge_drag_strip.h"
#include "widgets/home/main_view_host.h"
#include "widgets/zindle_mobile_bottom_bar.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <functional>

namespace zn {
namespace {

// The strip right of the sidebar: dragging it changes the sidebar width.
class SidebarResizeHandle : public QWidget {
public:
    SidebarResizeHandle(std::function<void(double dx)> onDrag, std::function<void()> onDragEnd, QWidget* parent)
        : QWidget(parent)
        , _onDrag(std::move(onDrag))
        , _onDragEnd(std::move(onDragEnd))
    {
        setObjectName(QStringLiteral("SidebarResizeHandle"));
        setCursor(Qt::SplitHCursor);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!underMouse() && !_dragging)
            return;
        QPainter p(this);
        p.fillRect(QRect(width() / 2, 0, 1, height()), palette().color(QPalette::Highlight));
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        _dragging = true;
        _lastX = e->globalPosition().x();
        e->accept();
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!_dragging)
            return;
        const double x = e->globalPosition().x();
        _onDrag(x - _lastX);
        _lastX = x;
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (!_dragging || e->button() != Qt::LeftButton)
            return;
        _dragging = false;
        update();
        _onDragEnd();
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    std::function<void(double)> _onDrag;
    std::function<void()> _onDragEnd;
    bool _dragging = false;
    double _lastX = 0;
};

// The strip over the main area's left edge: a chevron handle shows while the pointer is
// over it and toggles the sidebar.
class CollapseStrip : public QWidget {
public:
    CollapseStrip(std::function<void()> onToggle, QWidget* parent)
        : QWidget(parent)
        , _button(new QToolButton(this))
    {
        setObjectName(QStringLiteral("SidebarCollapseStrip"));
        setAttribute(Qt::WA_Hover);
        _button->setObjectName(QStringLiteral("SidebarCollapseHandle"));
        _button->setFixedSize(20, 44);
        _button->setAutoRaise(true);
        _button->setFocusPolicy(Qt::NoFocus);
        _button->hide();
        connect(_button, &QToolButton::clicked, this, std::move(onToggle));
    }
    void setCollapsed(bool collapsed)
    {
        _button->setArrowType(collapsed ? Qt::RightArrow : Qt::LeftArrow);
    }
    QToolButton* button() const { return _button; }

protected:
    void resizeEvent(QResizeEvent*) override { _button->move((width() - 20) / 2, (height() - 44) / 2); }
    void enterEvent(QEnterEvent*) override { _button->show(); }
    void leaveEvent(QEvent*) override { _button->hide(); }

private:
    QToolButton* _button;
};

// Darkens the editor behind the open narrow pane; a tap closes the pane.
class Scrim : public QWidget {
public:
    Scrim(std::function<void()> onTap, QWidget* parent)
        : QWidget(parent)
        , _onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("NarrowPaneScrim"));
    }
    void setOpacity(double opacity)
    {
        _opacity = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, static_cast<int>(std::lround(_opacity * 255))));
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        e->accept();
        _onTap();
    }

private:
    std::function<void()> _onTap;
    double _opacity = 0;
};

double easeOutCubic(double t) { return QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t); }

ActivityItem activityOf(MobileDestination d)
{
    switch (d) {
    case MobileDestination::calendar:
        return ActivityItem::calendar;
    case MobileDestination::tags:
        return ActivityItem::tags;
    case MobileDestination::more:
        return ActivityItem::more;
    case MobileDestination::library:
    case MobileDestination::topics:
        break;
    }
    return ActivityItem::library;
}

} // namespace

HomeWorkspace::HomeWorkspace(HomeViewState* state, QWidget* parent)
    : QWidget(parent)
    , _state(state)
{
    setObjectName(QStringLiteral("HomeWorkspace"));
    _viewHost = new MainViewHost(this);

    _sidebar = new QWidget(this);
    _sidebar->setObjectName(QStringLiteral("HomeSidebar"));
    _sidebar->setAutoFillBackground(true);
    _sidebar->setBackgroundRole(QPalette::AlternateBase);
    auto* sidebarLayout = new QVBoxLayout(_sidebar);
    sidebarLayout->setContentsMargins(0, 0, 0, 0);

    _resizeHandle = new SidebarResizeHandle(
        [this](double dx) {
            _state->setSidebarWidth(_state->sidebarWidth + dx);
            relayout();
        },
        [this] { Q_EMIT navPrefsChanged(); }, this);

    auto* strip = new CollapseStrip(
        [this] {
            _state->toggleSidebarFromHandle();
            sync();
            Q_EMIT stateChanged();
        },
        this);
    _collapseStrip = strip;

    _scrim = new Scrim(
        [this] {
            _state->sidebarCollapsed = true;
            sync();
            Q_EMIT stateChanged();
        },
        this);

    _pane = new QWidget(this);
    _pane->setObjectName(QStringLiteral("NarrowPane"));
    _pane->setAutoFillBackground(true);
    _pane->setBackgroundRole(QPalette::Window);
    auto* paneLayout = new QVBoxLayout(_pane);
    paneLayout->setContentsMargins(12, 12, 12, 0);
    _panePages = new QStackedWidget(_pane);
    paneLayout->addWidget(_panePages);
    _libraryPage = new QWidget(_panePages);
    _libraryPage->setObjectName(QStringLiteral("list_pane"));
    auto* libraryPageLayout = new QVBoxLayout(_libraryPage);
    libraryPageLayout->setContentsMargins(0, 0, 0, 0);
    _panePages->addWidget(_libraryPage);
    _morePanel = new QWidget(_panePages);
    _morePanel->setObjectName(QStringLiteral("more_panel"));
    _panePages->addWidget(_morePanel);
    _topicsPane = new QWidget(_panePages);
    _panePages->addWidget(_topicsPane);

    _bottomBar = new ZindleMobileBottomBar(this);
    connect(_bottomBar, &ZindleMobileBottomBar::tapped, this, &HomeWorkspace::onBottomBarTap);

    _paneAnimation = new QVariantAnimation(this);
    _paneAnimation->setDuration(kPaneAnimationMs);
    connect(_paneAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _paneValue = v.toDouble();
        relayout();
    });
    _paneValue = _state->sidebarCollapsed ? 0.0 : 1.0;
    makeEdgeStrips();
    _focusExit = new FocusModeExitButton(
        [this] {
            if (!_state->focusMode)
                return;
            _state->toggleFocusMode();
            sync();
            Q_EMIT stateChanged();
        },
        this);
    _focusExit->hide();
    sync();
}

void HomeWorkspace::makeEdgeStrips()
{
    EdgeDragStrip::Hooks left;
    left.start = [this] {
        _paneAnimation->stop();
        _swipe.startOnLeftStrip();
    };
    left.move = [this](double dx) {
        _paneValue = _swipe.updateOnScreen(dx, width(), _paneValue);
        relayout();
    };
    left.end = [this](double velocity) {
        if (_swipe.endOnScreen(velocity, _paneValue) == NarrowSwipe::Outcome::openPane)
            setPaneOpen(true);
        else
            setPaneTarget(false);
    };
    _leftEdge = new EdgeDragStrip(std::move(left), this);
    _leftEdge->setObjectName(QStringLiteral("NarrowLeftEdgeStrip"));

    EdgeDragStrip::Hooks pane;
    pane.start = [this] { _paneAnimation->stop(); };
    pane.move = [this](double dx) {
        _paneValue = NarrowSwipe::updateOnPaneStrip(dx, width(), _paneValue);
        relayout();
    };
    pane.end = [this](double velocity) {
        if (NarrowSwipe::endOnPaneStrip(velocity, _paneValue) == NarrowSwipe::Outcome::closePane)
            setPaneOpen(false);
        else
            setPaneTarget(true);
    };
    _paneEdge = new EdgeDragStrip(std::move(pane), this);
    _paneEdge->setObjectName(QStringLiteral("NarrowPaneEdgeStrip"));
}

void HomeWorkspace::setPaneOpen(bool open)
{
    _state->sidebarCollapsed = !open;
    sync();
    Q_EMIT stateChanged();
}

void HomeWorkspace::setActivityBar(QWidget* bar)
{
    delete _activityBar;
    _activityBar = bar;
    if (bar)
        bar->setParent(this);
    relayout();
}

void HomeWorkspace::setLibraryColumn(QWidget* column)
{
    delete _libraryColumn;
    _libraryColumn = column;
    placeLibraryColumn();
}

void HomeWorkspace::setMorePanel(QWidget* panel)
{
    const int at = _panePages->indexOf(_morePanel);
    _panePages->removeWidget(_morePanel);
    delete _morePanel;
    _morePanel = panel ? panel : new QWidget;
    _morePanel->setObjectName(QStringLiteral("more_panel"));
    _panePages->insertWidget(at, _morePanel);
    sync();
}

void HomeWorkspace::setTopicsPane(QWidget* pane)
{
    const int at = _panePages->indexOf(_topicsPane);
    _panePages->removeWidget(_topicsPane);
    delete _topicsPane;
    _topicsPane = pane ? pane : new QWidget;
    _panePages->insertWidget(at, _topicsPane);
    sync();
}

void HomeWorkspace::placeLibraryColumn()
{
    if (!_libraryColumn)
        return;
    QWidget* host = _state->isNarrowLayout ? _libraryPage : _sidebar;
    if (_libraryColumn->parentWidget() != host) {
        host->layout()->addWidget(_libraryColumn);
        _libraryColumn->show();
    }
}

void HomeWorkspace::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyWidth();
}

void HomeWorkspace::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    applyWidth();
}

void HomeWorkspace::applyWidth()
{
    // A hidden screen gets sizes that are not the window's (before the first layout); taking
    // one of them for a narrow window would leave the sidebar collapsed once it shows.
    if (!isVisible())
        return;
    if (_state->applyWidth(width())) {
        // Entering the narrow arrangement starts with the pane closed, without animation.
        if (_state->isNarrowLayout)
            _paneValue = 0.0;
        else
            _paneValue = _state->sidebarCollapsed ? 0.0 : 1.0;
        sync();
        Q_EMIT arrangementChanged(_state->isNarrowLayout);
        Q_EMIT stateChanged();
        return;
    }
    relayout();
}

void HomeWorkspace::setPaneTarget(bool open)
{
    const double target = open ? 1.0 : 0.0;
    if (std::abs(_paneValue - target) < 1e-9) {
        _paneAnimation->stop();
        return;
    }
    if (_paneAnimation->state() == QAbstractAnimation::Running && _paneAnimation->endValue().toDouble() == target)
        return;
    _paneAnimation->stop();
    _paneAnimation->setStartValue(_paneValue);
    _paneAnimation->setEndValue(target);
    _paneAnimation->setDuration(static_cast<int>(kPaneAnimationMs * std::abs(target - _paneValue)));
    _paneAnimation->start();
}

void HomeWorkspace::sync()
{
    placeLibraryColumn();
    _viewHost->apply(*_state);
    static_cast<CollapseStrip*>(_collapseStrip)->setCollapsed(_state->sidebarCollapsed);

    if (_state->isNarrowLayout) {
        const bool open = !_state->sidebarCollapsed;
        int page = 0;
        if (_state->narrowTopicsOpen)
            page = 2;
        else if (_state->activity == ActivityItem::more)
            page = 1;
        _panePages->setCurrentIndex(page);
        std::optional<MobileDestination> selected;
        if (open) {
            if (_state->narrowTopicsOpen)
                selected = MobileDestination::topics;
            else if (_state->activity == ActivityItem::calendar)
                selected = MobileDestination::calendar;
            else if (_state->activity == ActivityItem::tags)
                selected = MobileDestination::tags;
            else if (_state->activity == ActivityItem::more)
                selected = MobileDestination::more;
            else
                selected = MobileDestination::library;
        }
        _bottomBar->setSelected(selected);
        const QPalette pal = palette();
        _bottomBar->setColors(pal.color(QPalette::Window).rgba(), pal.color(QPalette::WindowText).rgba());
        setPaneTarget(open);
    } else {
        _paneAnimation->stop();
        _paneValue = _state->sidebarCollapsed ? 0.0 : 1.0;
    }
    relayout();
}

void HomeWorkspace::relayout()
{
    const int w = width();
    const int h = height();
    const bool narrow = _state->isNarrowLayout;
    placeFocusExit();

    if (_activityBar)
        _activityBar->setVisible(!narrow);
    _sidebar->setVisible(!narrow && !_state->sidebarCollapsed);
    _resizeHandle->setVisible(!narrow && !_state->sidebarCollapsed);
    _collapseStrip->setVisible(!narrow);
    const bool bottomBarShown = narrow && !_state->focusMode;
    _bottomBar->setVisible(bottomBarShown);

    // The strips keep their pointer grab through a drag, so they follow the state flag,
    // which only changes when a drag ends.
    _leftEdge->setVisible(narrow && _state->sidebarCollapsed && !_state->focusMode);
    _paneEdge->setVisible(narrow && !_state->sidebarCollapsed);
    if (!narrow) {
        _pane->hide();
        _scrim->hide();
        int x = 0;
        if (_activityBar) {
            const int barWidth = std::max(_activityBar->sizeHint().width(), _activityBar->minimumWidth());
            _activityBar->setGeometry(0, 0, barWidth, h);
            x = barWidth;
        }
        if (!_state->sidebarCollapsed) {
            const int sw = static_cast<int>(std::lround(_state->sidebarWidth));
            _sidebar->setGeometry(x, 0, sw, h);
            x += sw;
            _resizeHandle->setGeometry(x, 0, kResizeHandleWidth, h);
            x += kResizeHandleWidth;
        }
        _viewHost->setGeometry(x, 0, std::max(0, w - x), h);
        _collapseStrip->setGeometry(x, 0, kCollapseStripWidth, h);
        _collapseStrip->raise();
        _resizeHandle->raise();
        return;
    }

    const int barHeight = bottomBarShown ? ZindleMobileBottomBar::kHeight : 0;
    const int contentHeight = std::max(0, h - barHeight);
    const double v = easeOutCubic(std::clamp(_paneValue, 0.0, 1.0));
    _viewHost->setGeometry(static_cast<int>(std::lround(w * v)), 0, w, contentHeight);
    const double scrimOpacity = 0.35 * _paneValue;
    _scrim->setVisible(scrimOpacity > 0.001);
    _scrim->setGeometry(0, 0, w, contentHeight);
    static_cast<Scrim*>(_scrim)->setOpacity(scrimOpacity);
    _pane->setVisible(_paneValue > 0.0);
    _pane->setGeometry(static_cast<int>(std::lround(-w * (1.0 - v))), 0, w, contentHeight);
    _bottomBar->setGeometry(0, contentHeight, w, barHeight);
    _leftEdge->setGeometry(0, 0, static_cast<int>(NarrowSwipe::kEdgeWidth), contentHeight);
    _paneEdge->setGeometry(w - static_cast<int>(NarrowSwipe::kEdgeWidth), 0, static_cast<int>(NarrowSwipe::kEdgeWidth),
                           contentHeight);
    _leftEdge->raise();
    _scrim->raise();
    _pane->raise();
    _paneEdge->raise();
    _bottomBar->raise();
}

void HomeWorkspace::placeFocusExit()
{
    _focusExit->setVisible(_state->focusMode && _state->mainView == MainView::editor);
    if (!_focusExit->isVisible())
        return;
    // Over the main view's top right corner, whatever arrangement.
    _focusExit->move(width() - FocusModeExitButton::kSize - 10, 8);
    _focusExit->raise();
}

void HomeWorkspace::onBottomBarTap(MobileDestination destination)
{
    const bool paneOpen = !_state->sidebarCollapsed;
    if (destination == MobileDestination::topics) {
        if (paneOpen && _state->narrowTopicsOpen) {
            _state->sidebarCollapsed = true;
        } else {
            _state->narrowTopicsOpen = true;
            _state->sidebarCollapsed = false;
        }
    } else {
        const ActivityItem activity = activityOf(destination);
        if (paneOpen && !_state->narrowTopicsOpen && _state->activity == activity) {
            _state->sidebarCollapsed = true;
        } else {
            _state->narrowTopicsOpen = false;
            _state->activity = activity;
            _state->sidebarCollapsed = false;
            if (activity != ActivityItem::more) {
                _state->explorerSubView = ExplorerSubView::main;
                _state->switchToDimension(HomeViewState::dimensionOf(activity));
            }
        }
    }
    sync();
    Q_EMIT stateChanged();
    if (destination == MobileDestination::library)
        Q_EMIT navPrefsChanged();
}

} // namespace zn
