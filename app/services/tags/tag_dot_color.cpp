#include "services/tags/tag_dot_color.h"

#include "services/tags/tag_style.h"

#include "utils/color_utils.h"

#include <QHash>

namespace zn {

QColor tagDotColor(const QString& tagId, const TagStyle& style, bool dark)
{
    const QColor primary = style.getPrimaryColor(dark);
    if (KXcolorToHSL(primary.rgba()).saturation >= 0.15)
        return primary;
    // Seed 0: the same id keeps the same hue from run to run.
    const double hue = double(qHash(tagId, 0) % 360u);
    return QColor::fromRgba(KXcolorFromHSL(hue, 0.55, dark ? 0.65 : 0.45));
}

} // namespace zn
