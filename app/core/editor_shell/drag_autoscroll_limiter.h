#pragma once
#include <QtGlobal>

#include <functional>
#include <optional>

namespace zn {

// The offset to jump to when a drag auto-scroll wants to move from current to target
// after elapsedUs microseconds: at most 600 px/s, with the interval clamped to one frame
// at 240 Hz .. one at 30 Hz.
double limitScrollJumpTarget(qint64 elapsedUs, double current, double target);

// Caps the scroll jumps of a drag selection to 600 px/s while a pointer is down; the
// first jump of a drag counts as the shortest interval, each further one is measured from
// the previous jump, and a jump without a pointer down ends the timing. nowUs is a
// monotonic microsecond clock (tests pass their own).
class DragAutoScrollLimiter {
public:
    static constexpr double kMaxPixelsPerSecond = 600;
    static constexpr qint64 kMinIntervalUs = 4167;
    static constexpr qint64 kMaxIntervalUs = 33'000;

    explicit DragAutoScrollLimiter(std::function<qint64()> nowUs);

    void beginPointerDrag() { _pointerDown = true; }
    void endPointerDrag() { _pointerDown = false; }
    bool pointerDragActive() const { return _pointerDown; }
    double jump(double current, double target);

private:
    std::function<qint64()> _nowUs;
    bool _pointerDown = false;
    std::optional<qint64> _lastJumpUs;
};

} // namespace zn
