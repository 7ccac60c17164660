#pragma once
#include "core/editor/codec/draft_text_spans.h"
#include "core/editor/document_node.h"
#include "core/editor/list_task_registries.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zn {

struct DraftReadOptions {
    // Empty the registries first (also when the draft then proves unreadable); otherwise
    // the draft's entries are added to those already there.
    bool clearRegistries = true;
    // Reads raw Markdown blocks in place of MarkdownReader (tests); may throw (the draft is
    // then unreadable). Unset: MarkdownReader with newNodeId and the draft's registries.
    std::function<std::vector<NodePtr>(const QString& markdown)> markdownToNodes;
    // Ids for the caption paragraphs made from an image's "alt"; "n_<µs>_<seq>" when unset.
    std::function<QString()> newNodeId;
};

// Turns a draft document JSON of payload kind "blocks_v1_sub" back into editor nodes, and
// the task reminders and list start numbers it carries into registries, which belong to the
// document the nodes are for (MutableDocument(nodes, registries)). Returns none when the
// draft cannot be read (bad JSON, wrong payload kind, a conflicting span, no node at all);
// the caller then falls back to another source, and registries gained no entry of it.
// Never touches an open document; no state outside the registries given.
class DraftReader {
public:
    static std::optional<std::vector<NodePtr>> tryBuildNodes(const std::string& json, ListTaskRegistries& registries,
                                                             const DraftReadOptions& options = {});
    static std::optional<std::vector<NodePtr>> tryBuildNodesFromMap(const OrderedJson& draft, ListTaskRegistries& registries,
                                                                    const DraftReadOptions& options = {});
};

// Adds the attributions the span objects describe, each moved by offset and clamped to
// 0..length-1. A conflicting overlap of the same kind throws, except for links, which are
// skipped. Spans of unknown kinds or with missing data are skipped.
void applyInlineSpansToAttributedText(AttributedText& text, const OrderedJson& spans, int offset, int length);
// A code block's text: the string (U+200B when empty) with "code_block" over all of it.
AttributedText buildCodeBlockText(const QString& text);
// A caption paragraph that is empty, only U+200B, or not right after an image becomes a
// plain paragraph with the same id and text.
void sanitizeCaptionOrphanage(std::vector<NodePtr>& nodes);
// Older drafts held inline formulas as "$x$" text: turns them into "math_inline" spans.
DraftContent normalizeLegacyInlineMathDollarInBlocks(const QString& text, const OrderedJson& spans);
// The text with an inline-formula placeholder at every U+FFFC that a "math_inline_new"
// span with a LaTeX source starts on; any other U+FFFC stays an ordinary character.
AttributedText buildAtWithMathPlaceholders(const QString& text, const OrderedJson& spans);

} // namespace zn
