#pragma once
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace zn {

// Where the selection toolbar goes for a selection rectangle (window coordinates): above
// the selection when it fits, else below, else at the nearest vertical edge, moved beside
// the selection when it would cover it. No state; touches nothing but its arguments.
struct SelectionToolbarPlacement {
    double left = 0;
    double top = 0;
    bool overlapsSelection = false;
    bool operator==(const SelectionToolbarPlacement&) const = default;
    QString toString() const;
};

SelectionToolbarPlacement computeSelectionToolbarPlacement(const QRectF& selection, const QSizeF& screen, double gap,
                                                           double shift, double height, double width);

} // namespace zn
