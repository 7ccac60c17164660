#pragma once
#include "core/editor/attributed_text.h"

namespace zn {

// The text with the characters start..end-1 replaced by plain characters. A span that
// ends before start stays, one that starts at or after end moves with its text, and every
// span that meets the replaced range is dropped whole (never cut). Placeholders outside
// the range stay with their text. start and end are clamped to the text.
AttributedText replaceTextRange(const AttributedText& text, int start, int end, const QString& replacement);

} // namespace zn
