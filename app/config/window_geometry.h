#pragma once
#include <QSize>
#include <QSizeF>
#include <optional>

namespace zn {

inline constexpr QSize kMainWindowMinimumSize{680, 480};

// The main window's first size from the first screen's logical size: 85 % of it,
// at most 1200 × 800; when 85 % falls below 680 × 480 (or there is no screen) 1200 × 800.
QSize initialMainWindowSize(std::optional<QSizeF> logicalScreen);

} // namespace zn
