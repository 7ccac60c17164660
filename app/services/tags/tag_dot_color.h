#pragma once
#include <QColor>
#include <QString>

namespace zn {

struct TagStyle;

// The small dot that stands for a tag in tight places (the note preview card): the style's
// primary colour when it is a real colour, else a hue of its own derived from the id, so
// grey tags still tell apart.
QColor tagDotColor(const QString& tagId, const TagStyle& style, bool dark);

} // namespace zn
