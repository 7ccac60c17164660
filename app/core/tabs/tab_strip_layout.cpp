#include "core/tabs/tab_strip_layout.h"

#include <algorithm>

namespace zn {

TabWidths tabWidths(double stripWidth, int count)
{
    const double room = stripWidth - kTabLeadGap - kNewTabButtonWidth;
    if (count <= 1) {
        const double w = std::clamp(room, kLoneTabMinWidth, kTabMaxWidth);
        return {w, w};
    }
    const double w = std::clamp(room / count, kTabMinWidth, kTabMaxWidth);
    return {w, w};
}

} // namespace zn
