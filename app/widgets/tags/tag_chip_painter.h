#pragma once
#include "services/tags/tag_style.h"

#include <QDateTime>
#include <QRectF>
#include <QSizeF>

#include <optional>

class QPainter;

namespace zn {

// The size set of a chip: label size, icon size and inner padding.
struct TagThemeTokens {
    double gap = 6;
    double fontSize = 12;
    int weight = 500;
    double iconSize = 14;
    double paddingH = 8;
    double paddingV = 4;
    double spacing = 4;
    double hairline = 1;

    static TagThemeTokens regular() { return {}; }
    static TagThemeTokens dense() { return {4, 11, 500, 12, 6, 2, 4, 1}; }
};

// What one chip shows. The look follows the style's variant, the theme's brightness and
// the rule-based variations (deadline, completion, depth).
struct TagChipSpec {
    QString label;
    TagStyle style;
    std::optional<int> count;
    bool selected = false;
    bool selectable = false;
    bool dense = false;
    bool dark = false;
    bool isCompleted = false;
    std::optional<QDateTime> deadline;
    int depth = 0;
    std::optional<TagThemeTokens> tokens;
};

// The style after the deadline, completion and depth rules, with its opacity and pulse.
struct TagChipResolved {
    TagStyle style;
    std::optional<double> opacity;
    bool pulse = false;
};
TagChipResolved resolveTagChipStyle(const TagChipSpec& spec, const QDateTime& now);

// The soft palette of a colour: background, text and border.
struct TagProColors {
    QColor bg;
    QColor text;
    QColor border;
};
TagProColors tagProColors(const QColor& color, bool dark);
// Empty or unreadable text gives grey; six digits are opaque; eight keep their alpha.
QColor tagChipParseHex(const QString& text);

QSizeF tagChipSize(const TagChipSpec& spec);
// Paints the chip into the rectangle's top-left corner at its natural size (the label is
// cut with an ellipsis when the rectangle is narrower).
void paintTagChip(QPainter* painter, const QRectF& rect, const TagChipSpec& spec, const QDateTime& now);

} // namespace zn
