#pragma once

namespace zn {

// The horizontal drags of the narrow arrangement, without any view: a drag from the left
// edge pulls the library pane open and follows the pointer, a fast fling from the right
// edge opens the editor's toolbox, and a drag on the open pane's right edge pushes it
// shut. Opening needs more than 0.4 and closing less than 0.6, so a pane released in
// between stays as it was. Velocities are logical pixels per second, positive rightwards;
// the pane value runs from 0 (closed) to 1 (open).
class NarrowSwipe {
public:
    static constexpr double kEdgeWidth = 40;
    static constexpr double kToolboxEdge = 55;
    static constexpr double kOpenVelocity = 300;
    static constexpr double kToolboxVelocity = -200;
    static constexpr double kCloseVelocity = -300;
    static constexpr double kOpenThreshold = 0.4;
    static constexpr double kCloseThreshold = 0.6;

    enum class Outcome { none, openPane, settleClosed, toggleToolbox, closePane, settleOpen };

    // A drag over the closed screen, starting `x` pixels from the left of a `width` wide screen.
    void startOnScreen(double x, double width, bool toolboxOpen, bool penMode);
    // A drag on the left edge strip (pane and toolbox closed).
    void startOnLeftStrip();
    // Moves by `dx`; returns the pane value to show (unchanged without the left-edge mark
    // or for a leftward move).
    double updateOnScreen(double dx, double width, double paneValue) const;
    Outcome endOnScreen(double velocity, double paneValue);

    // The open pane's right edge strip: follows the pointer either way.
    static double updateOnPaneStrip(double dx, double width, double paneValue);
    static Outcome endOnPaneStrip(double velocity, double paneValue);

    bool fromLeftEdge() const { return _left; }
    bool fromRightEdge() const { return _right; }

private:
    bool _left = false;
    bool _right = false;
};

} // namespace zn
