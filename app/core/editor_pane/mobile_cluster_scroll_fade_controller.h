#pragma once
#include <functional>

namespace zn {

class TimerSource;

// Whether the floating action cluster shows while the user scrolls in focus mode: scrolling
// towards the end hides it, scrolling back shows it, and it comes back a while after the
// scrolling stopped. Small moves (4 pixels or less) change nothing. onVisibleChanged runs
// only when the value changes. The timer source must outlive the controller. UI thread only.
class MobileClusterScrollFadeController {
public:
    static constexpr double kScrollSlop = 4;
    static constexpr int kShowAgainMs = 800;

    explicit MobileClusterScrollFadeController(TimerSource& timers);
    ~MobileClusterScrollFadeController();
    MobileClusterScrollFadeController(const MobileClusterScrollFadeController&) = delete;
    MobileClusterScrollFadeController& operator=(const MobileClusterScrollFadeController&) = delete;

    bool visible() const { return _visible; }
    // idle: the scrolling stopped (the cluster shows again after kShowAgainMs); otherwise
    // delta is the scroll offset's change since the previous event.
    void handleScroll(bool idle, double delta);
    // Shows the cluster at once and forgets a pending show (focus mode left, note switched).
    void reset();

    std::function<void(bool visible)> onVisibleChanged;

private:
    void setVisible(bool visible);
    void cancelShowTimer();

    TimerSource& _timers;
    bool _visible = true;
    int _showTimer = 0;
};

} // namespace zn
