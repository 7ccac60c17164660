#pragma once
#include <QString>

#include <optional>

namespace zn {

class MutableDocument;

// Where the host's "scroll to" requests land: the id of the block to move to, or none.
// By reference: the id (with or without a leading "^"), then a "^key" anchor written in a
// text block, then an id starting or ending with the key, then a heading whose text equals
// the key ignoring case.
std::optional<QString> findBlockByRef(const MutableDocument& document, const QString& ref);
// By task text: the first list item, task or paragraph whose text (zero-width spaces
// removed, trimmed) contains the text, or its first 20 characters when it grew since.
std::optional<QString> findBlockByTaskText(const MutableDocument& document, const QString& text);
// By heading index: the n-th heading paragraph (0 = first; negative counts as 0).
std::optional<QString> findHeadingByIndex(const MutableDocument& document, int index);
// A paragraph's heading level (h1_body..h6_body over its text, else "kxHeadingLevel").
std::optional<int> headingLevelOf(const MutableDocument& document, const QString& nodeId);

} // namespace zn
