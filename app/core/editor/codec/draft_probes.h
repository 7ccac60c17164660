#pragma once
#include "core/editor/codec/json_variant.h"

#include <QString>

#include <optional>
#include <string>

namespace zn {

// Questions the editor asks of a stored draft or Markdown text before it chooses how to
// build a note's document. All answer false or none for malformed input; none throws.

// The draft is an object of payload kind "blocks_v1_sub".
bool isBlocksV1SubDraft(const std::optional<std::string>& json);
// Some block of the draft is of a type other than "raw".
bool hasStructuredBlocksInDraft(const std::optional<std::string>& json);
// The Markdown a draft carries: "markdown" of a "markdown_cache" draft, or the first raw
// Markdown block (whose "raw" is text) of a "blocks_v1_sub" draft.
std::optional<QString> extractMarkdownFromDraftJson(const std::string& json);
std::optional<QString> extractMarkdownFromDraftMap(const OrderedJson& draft);

// A rule line ("---", "***", "___") outside the front matter.
bool mdHasHrOutsideFrontYaml(const QString& markdown);
// A line starting "<details" outside the front matter.
bool mdHasCollapsibleOutsideFrontYaml(const QString& markdown);

// When a note's document is built after a placeholder (the loading notice) instead of at
// once: more than 200 nodes, or Markdown of 5,000 UTF-16 code units or more.
inline constexpr int kLargeDocumentNodes = 200;
inline constexpr int kLargeMarkdownChars = 5000;
inline bool isLargeNodeList(qsizetype nodeCount) { return nodeCount > kLargeDocumentNodes; }
inline bool isLargeMarkdown(const QString& markdown) { return markdown.size() >= kLargeMarkdownChars; }

} // namespace zn
