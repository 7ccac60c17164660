#pragma once
#include "core/highlight/highlight_scope.h"

namespace zn {

// One highlighted piece of text: UTF-16 offset and length, and its scope (never None).
// A highlighter's spans are ordered, do not overlap and never cover a line break.
struct HighlightSpan {
    int start = 0;
    int length = 0;
    HighlightScope scope = HighlightScope::None;

    int end() const { return start + length; }
    bool operator==(const HighlightSpan&) const = default;
};

} // namespace zn
