#include "core/editor_pane/mobile_cluster_scroll_fade_controller.h"

#include "utils/clock.h"

#include <cmath>

namespace zn {

MobileClusterScrollFadeController::MobileClusterScrollFadeController(TimerSource& timers) : _timers(timers) {}

MobileClusterScrollFadeController::~MobileClusterScrollFadeController() { cancelShowTimer(); }

void MobileClusterScrollFadeController::handleScroll(bool idle, double delta)
{
    if (idle) {
        cancelShowTimer();
        _showTimer = _timers.start(kShowAgainMs, [this] {
            _showTimer = 0;
            setVisible(true);
        });
        return;
    }
    if (std::isnan(delta))
        return;
    if (delta > kScrollSlop) {
        cancelShowTimer();
        setVisible(false);
    } else if (delta < -kScrollSlop) {
        cancelShowTimer();
        setVisible(true);
    }
}

void MobileClusterScrollFadeController::reset()
{
    cancelShowTimer();
    setVisible(true);
}

void MobileClusterScrollFadeController::setVisible(bool visible)
{
    if (_visible == visible)
        return;
    _visible = visible;
    if (onVisibleChanged)
        onVisibleChanged(visible);
}

void MobileClusterScrollFadeController::cancelShowTimer()
{
    if (_showTimer)
        _timers.cancel(_showTimer);
    _showTimer = 0;
}

} // namespace zn
