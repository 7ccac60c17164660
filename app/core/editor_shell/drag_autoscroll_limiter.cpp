#include "core/editor_shell/drag_autoscroll_limiter.h"

#include <algorithm>
#include <cmath>

namespace zn {

double limitScrollJumpTarget(qint64 elapsedUs, double current, double target)
{
    if (target == current)
        return target;
    const qint64 us = std::clamp(elapsedUs, DragAutoScrollLimiter::kMinIntervalUs, DragAutoScrollLimiter::kMaxIntervalUs);
    const double maxStep = double(us) / 1e6 * DragAutoScrollLimiter::kMaxPixelsPerSecond;
    if (std::abs(target - current) <= maxStep)
        return target;
    return current + (target > current ? maxStep : -maxStep);
}

DragAutoScrollLimiter::DragAutoScrollLimiter(std::function<qint64()> nowUs) : _nowUs(std::move(nowUs)) {}

double DragAutoScrollLimiter::jump(double current, double target)
{
    if (!_pointerDown) {
        _lastJumpUs.reset();
        return target;
    }
    const qint64 now = _nowUs();
    const qint64 elapsed = _lastJumpUs ? now - *_lastJumpUs : 0;
    _lastJumpUs = now;
    return limitScrollJumpTarget(elapsed, current, target);
}

} // namespace zn
