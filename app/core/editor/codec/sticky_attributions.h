#pragma once
#include "core/editor/document_node.h"

#include <optional>

namespace zn {

// Attributions that continue over a character typed at their edge, applied once a change
// with the caret at offset caret of a paragraph settled. Each answers the replacement
// paragraph (same id, indent and metadata) or none when the rule does not apply; the caller
// replaces the node and keeps the caret where it was.

// A character typed inside a web link (links of the same URL on both sides) joins it.
std::optional<NodePtr> stickyWebLinkAtCaret(const ParagraphNode& paragraph, int caret);
// A non-blank character typed right before or after an inline formula ("math_inline") joins
// it; a space never does.
std::optional<NodePtr> stickyInlineMathAtCaret(const ParagraphNode& paragraph, int caret);
// A heading's body mark covers its whole text again (typed text at its end included), and
// its level is kept in "kxHeadingLevel".
std::optional<NodePtr> stickyHeadingBodyAtCaret(const ParagraphNode& paragraph, int caret);

// The first web link (not a wiki link) at index i, or null.
std::shared_ptr<const LinkAttribution> linkAtIndex(const AttributedText& text, int i);

} // namespace zn
