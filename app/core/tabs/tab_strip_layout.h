#pragma once

namespace zn {

// Widths of the tabs in a strip of the given width: a lead gap and the new-tab button take
// 45 px; a lone tab may be wider than its share of a crowded row would be.
struct TabWidths {
    double active = 0;
    double inactive = 0;
};

constexpr double kTabLeadGap = 15;
constexpr double kNewTabButtonWidth = 30;
constexpr double kTabMinWidth = 48;
constexpr double kLoneTabMinWidth = 80;
constexpr double kTabMaxWidth = 200;
constexpr double kTabHeight = 36;
// Below this width a tab that is neither active nor hovered drops its action slot.
constexpr double kTabSlotMinWidth = 72;

TabWidths tabWidths(double stripWidth, int count);

} // namespace zn
