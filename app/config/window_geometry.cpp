#include "config/window_geometry.h"

#include <algorithm>
#include <cmath>

namespace zn {

QSize initialMainWindowSize(std::optional<QSizeF> logicalScreen)
{
    const QSize fallback(1200, 800);
    if (!logicalScreen)
        return fallback;
    const double w = logicalScreen->width() * 0.85;
    const double h = logicalScreen->height() * 0.85;
    if (!std::isfinite(w) || !std::isfinite(h) || w < 680 || h < 480)
        return fallback;
    return QSize(int(std::min(1200.0, w)), int(std::min(800.0, h)));
}

} // namespace zn
