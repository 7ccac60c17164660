#include "widgets/rich_editor/floating/selection_toolbar_placement.h"

#include <algorithm>
#include <cmath>

namespace zn {

namespace {

constexpr double kSelToolbarMargin = 10;

bool toolbarBoxOverlaps(const QRectF& sel, double x, double y, double width, double height)
{
    return x < sel.right() && x + width > sel.left() && y < sel.bottom() && y + height > sel.top();
}

QString placementNumber(double v)
{
    // Whole numbers keep one decimal, as a double prints.
    return v == std::floor(v) ? QString::number(v, 'f', 1) : QString::number(v);
}

} // namespace

QString SelectionToolbarPlacement::toString() const
{
    return QStringLiteral("SelectionToolbarPlacement(left: %1, top: %2, overlapsSelection: %3)")
        .arg(placementNumber(left), placementNumber(top), overlapsSelection ? QStringLiteral("true") : QStringLiteral("false"));
}

SelectionToolbarPlacement computeSelectionToolbarPlacement(const QRectF& sel, const QSizeF& screen, double gap,
                                                           double shift, double height, double width)
{
    const double m = kSelToolbarMargin;
    // A rectangle that is not finite has no place to go: the top-left corner.
    if (!std::isfinite(sel.left()) || !std::isfinite(sel.top()) || !std::isfinite(sel.right())
        || !std::isfinite(sel.bottom()))
        return {m, m, false};
    const double maxLeft = std::max(m, screen.width() - width - m);
    const double x = std::clamp(sel.left() - shift, m, maxLeft);
    const double maxTop = std::max(m, screen.height() - height - m);
    const double yA = sel.top() - height - gap;
    if (yA >= m && yA <= maxTop)
        return {x, yA, toolbarBoxOverlaps(sel, x, yA, width, height)};
    const double yB = sel.bottom() + gap;
    if (yB >= m && yB <= maxTop)
        return {x, yB, toolbarBoxOverlaps(sel, x, yB, width, height)};
    const double y = yA >= m ? maxTop : (yB <= maxTop ? m : maxTop);
    if (toolbarBoxOverlaps(sel, x, y, width, height)) {
        const double xR = sel.right() + gap;
        if (xR >= m && xR <= maxLeft)
            return {xR, y, toolbarBoxOverlaps(sel, xR, y, width, height)};
        const double xL = sel.left() - width - gap;
        if (xL >= m && xL <= maxLeft)
            return {xL, y, toolbarBoxOverlaps(sel, xL, y, width, height)};
    }
    return {x, y, toolbarBoxOverlaps(sel, x, y, width, height)};
}

} // namespace zn
