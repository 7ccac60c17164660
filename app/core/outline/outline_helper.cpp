#include "core/outline/outline_helper.h"

#include <algorithm>

namespace zn {

std::vector<OutlineNodePtr> OutlineHelper::buildTree(const QList<OutlineItem>& items)
{
    std::vector<OutlineNodePtr> roots;
    std::vector<OutlineNode*> stack;
    for (const auto& item : items) {
        auto node = std::make_shared<OutlineNode>();
        node->item = item;
        node->depth = std::clamp(item.level - 1, 0, 6);
        while (!stack.empty() && stack.back()->item.level >= item.level)
            stack.pop_back();
        OutlineNode* raw = node.get();
        if (stack.empty())
            roots.push_back(std::move(node));
        else
            stack.back()->children.push_back(std::move(node));
        stack.push_back(raw);
    }
    return roots;
}

namespace {
void walk(const OutlineNode& node, const QSet<int>& collapsed, std::vector<FlatRow>& out)
{
    out.push_back({&node, node.depth});
    if (collapsed.contains(node.item.offset))
        return;
    for (const auto& child : node.children)
        walk(*child, collapsed, out);
}

void collectParents(const OutlineNode& node, QSet<int>& out)
{
    if (node.children.empty())
        return;
    out.insert(node.item.offset);
    for (const auto& child : node.children)
        collectParents(*child, out);
}
} // namespace

std::vector<FlatRow> OutlineHelper::flattenVisible(const std::vector<OutlineNodePtr>& roots, const QSet<int>& collapsed)
{
    std::vector<FlatRow> rows;
    for (const auto& root : roots)
        walk(*root, collapsed, rows);
    return rows;
}

QSet<int> OutlineHelper::parentOffsets(const std::vector<OutlineNodePtr>& roots)
{
    QSet<int> out;
    for (const auto& root : roots)
        collectParents(*root, out);
    return out;
}

std::optional<int> OutlineHelper::currentHeadingOffset(const QList<OutlineItem>& items, int caretOffset)
{
    if (caretOffset < 0)
        return std::nullopt;
    std::optional<int> current;
    for (const auto& item : items) {
        if (item.offset > caretOffset)
            break;
        current = item.offset;
    }
    return current;
}

} // namespace zn
