#pragma once
#include "core/editor/attributed_text.h"
#include "core/editor/find/find_pattern.h"

#include <vector>

namespace zn {

// The text with each range replaced by replacement, the rest kept as it was (styles,
// links, inline formulas). The inserted text carries the styles that covered the replaced
// text. Ranges must not overlap; their order does not matter; a range that does not fit
// the text is skipped.
AttributedText replaceTextRanges(const AttributedText& text, std::vector<TextMatch> ranges, const QString& replacement);

} // namespace zn
