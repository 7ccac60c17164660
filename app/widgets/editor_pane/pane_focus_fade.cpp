#include "widgets/editor_pane/pane_focus_fade.h"

#include "utils/clock.h"

#include <QScrollBar>

namespace zn {

PaneFocusFade::PaneFocusFade(TimerSource& timers, QObject* parent) : QObject(parent), _timers(timers), _fade(timers)
{
    _fade.onVisibleChanged = [this](bool visible) { Q_EMIT clusterVisibleChanged(visible); };
}

PaneFocusFade::~PaneFocusFade()
{
    _fade.onVisibleChanged = nullptr;
    cancelScrollEnd();
}

void PaneFocusFade::attach(QScrollBar* scroll, bool active)
{
    disconnect(_scrollLink);
    cancelScrollEnd();
    _scroll = scroll;
    _active = active && scroll;
    _lastScrollPixels = scroll ? scroll->value() : 0;
    if (_scroll)
        _scrollLink = connect(_scroll, &QScrollBar::valueChanged, this, &PaneFocusFade::onScroll);
    // A new editor starts with the cluster shown.
    _fade.reset();
}

void PaneFocusFade::setFocusMode(bool on)
{
    if (_focusMode == on)
        return;
    _focusMode = on;
    cancelScrollEnd();
    if (_scroll)
        _lastScrollPixels = _scroll->value();
    _fade.reset();
}

void PaneFocusFade::onScroll(int offset)
{
    if (!_active || !_focusMode)
        return;
    const double delta = offset - _lastScrollPixels;
    _lastScrollPixels = offset;
    _fade.handleScroll(false, delta);
    cancelScrollEnd();
    _focusExitFadeTimer = _timers.start(kScrollEndMs, [this] {
        _focusExitFadeTimer = 0;
        _fade.handleScroll(true, 0);
    });
}

void PaneFocusFade::cancelScrollEnd()
{
    if (_focusExitFadeTimer)
        _timers.cancel(_focusExitFadeTimer);
    _focusExitFadeTimer = 0;
}

} // namespace zn
