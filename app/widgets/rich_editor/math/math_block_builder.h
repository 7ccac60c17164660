#pragma once
#include <QColor>

#include <memory>

namespace zn {

class ComponentBuilder;
class DocumentView;

// The builder of block formulas for a view hosted by a rich editor: typeset in the note's
// ink, and a tap opens the formula editor on the block (edit, or switch it to inline).
std::shared_ptr<ComponentBuilder> mathBlockBuilder(DocumentView& view, QColor ink, qreal fontSize);

} // namespace zn
