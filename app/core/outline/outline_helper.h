#pragma once
#include "core/outline/outline_item.h"

#include <QList>
#include <QSet>

#include <memory>
#include <optional>
#include <vector>

namespace zn {

// A heading in the outline tree. `depth` follows the level (level - 1, clamped to 0..6),
// not the position in the tree: a level-3 heading right under a level-1 one keeps depth 2.
struct OutlineNode {
    OutlineItem item;
    std::vector<std::shared_ptr<OutlineNode>> children;
    int depth = 0;
};
using OutlineNodePtr = std::shared_ptr<OutlineNode>;

// One visible row of an outline view. The node belongs to the roots it was flattened from.
struct FlatRow {
    const OutlineNode* node = nullptr;
    int depth = 0;
};

// Turns the flat heading list into a tree and back into the rows to show. Stateless; the
// collapse state is the caller's set of heading offsets, so it follows the numbers, not
// the headings.
class OutlineHelper {
public:
    // A heading becomes a child of the nearest preceding heading of a strictly smaller level.
    static std::vector<OutlineNodePtr> buildTree(const QList<OutlineItem>& items);
    // Pre-order walk that does not descend below collapsed offsets.
    static std::vector<FlatRow> flattenVisible(const std::vector<OutlineNodePtr>& roots, const QSet<int>& collapsed);
    // Offsets of every node that has children, at any depth.
    static QSet<int> parentOffsets(const std::vector<OutlineNodePtr>& roots);
    // The heading the caret is under: the last heading at or before it; none before the
    // first heading or for a negative caret.
    static std::optional<int> currentHeadingOffset(const QList<OutlineItem>& items, int caretOffset);
};

} // namespace zn
