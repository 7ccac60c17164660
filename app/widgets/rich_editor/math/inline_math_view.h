#pragma once
#include "widgets/rich_doc_editor/block_component.h"

namespace zn {

// Shows an inline formula placeholder typeset at the text's size and colour; a formula
// that does not parse shows its source in a muted box. Other placeholders: none.
std::optional<InlinePlaceholderView> inlineMathPlaceholderView(const PlaceholderPtr& placeholder, const QFont& font,
                                                               const QColor& ink);

} // namespace zn
