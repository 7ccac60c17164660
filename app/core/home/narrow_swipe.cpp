#include "core/home/narrow_swipe.h"

#include <algorithm>

namespace zn {

void NarrowSwipe::startOnScreen(double x, double width, bool toolboxOpen, bool penMode)
{
    _left = false;
    _right = false;
    if (toolboxOpen)
        return;
    _left = x < kEdgeWidth;
    _right = x > width - kToolboxEdge && !penMode;
}

void NarrowSwipe::startOnLeftStrip()
{
    _left = true;
    _right = false;
}

double NarrowSwipe::updateOnScreen(double dx, double width, double paneValue) const
{
    if (!_left || dx <= 0 || width <= 0)
        return paneValue;
    return std::clamp(paneValue + dx / width, 0.0, 1.0);
}

NarrowSwipe::Outcome NarrowSwipe::endOnScreen(double velocity, double paneValue)
{
    Outcome out = Outcome::none;
    if (_left)
        out = (velocity > kOpenVelocity || paneValue > kOpenThreshold) ? Outcome::openPane : Outcome::settleClosed;
    else if (velocity < kToolboxVelocity && _right)
        out = Outcome::toggleToolbox;
    _left = false;
    _right = false;
    return out;
}

double NarrowSwipe::updateOnPaneStrip(double dx, double width, double paneValue)
{
    if (width <= 0)
        return paneValue;
    return std::clamp(paneValue + dx / width, 0.0, 1.0);
}

NarrowSwipe::Outcome NarrowSwipe::endOnPaneStrip(double velocity, double paneValue)
{
    return (velocity < kCloseVelocity || paneValue < kCloseThreshold) ? Outcome::closePane : Outcome::settleOpen;
}

} // namespace zn
