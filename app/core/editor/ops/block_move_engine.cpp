#include "core/editor/ops/block_move_engine.h"

#include "core/editor/default_edit_commands.h"
#include "core/editor/editor.h"
#include "l10n/s.h"

#include <QUuid>

#include <algorithm>

namespace zn {

QStringList BlockMoveEngine::getSelectedBodyNodeIds(const MutableDocument& document,
                                                    const std::optional<DocumentSelection>& selection)
{
    if (!selection)
        return {};
    const int a = document.indexOf(selection->base.nodeId);
    const int b = document.indexOf(selection->extent.nodeId);
    if (a < 0 || b < 0)
        return {};
    QStringList ids;
    for (int i = std::min(a, b); i <= std::max(a, b); ++i)
        if (const QString& id = document.nodeAt(i)->id(); !isVirtualNodeId(id))
            ids << id;
    return ids;
}

int BlockMoveEngine::lastBodyIndex(const MutableDocument& document)
{
    for (int i = document.nodeCount() - 1; i >= 0; --i)
        if (!isVirtualNodeId(document.nodeAt(i)->id()))
            return i;
    return -1;
}

bool BlockMoveEngine::moveBlocks(BlockMoveContext& context, const QStringList& nodeIds, int direction)
{
    if (direction != -1 && direction != 1)
        return false;
    return move(context, nodeIds, direction, std::nullopt);
}

bool BlockMoveEngine::moveBlocksTo(BlockMoveContext& context, const QStringList& nodeIds, int targetIndex)
{
    return move(context, nodeIds, std::nullopt, targetIndex);
}

bool BlockMoveEngine::move(BlockMoveContext& context, const QStringList& nodeIds, std::optional<int> direction,
                           std::optional<int> targetIndex)
{
    const MutableDocument& doc = context.editor().document();
    if (nodeIds.isEmpty())
        return false;
    std::vector<int> indices;
    for (const QString& id : nodeIds) {
        if (isVirtualNodeId(id) || !doc.contains(id))
            return false;
        indices.push_back(doc.indexOf(id));
    }
    std::sort(indices.begin(), indices.end());
    for (size_t i = 1; i < indices.size(); ++i)
        if (indices[i] != indices[i - 1] + 1)
            return false;
    const int first = indices.front();
    const int last = indices.back();
    const int lastBody = lastBodyIndex(doc);
    if (lastBody < 0)
        return false;
    const int headerOffset = context.virtualHeaderOffset();

    int target = 0;
    if (direction)
        target = *direction < 0 ? first - 1 : last + 2;
    else
        target = *targetIndex;
    // Dropping the last block below itself pushes it down by one empty line.
    if (targetIndex && target >= lastBody + 1 && last == lastBody) {
        execute(context, first, last, lastBody + 2, QUuid::createUuid().toString(QUuid::WithoutBraces));
        return true;
    }
    if (target < headerOffset)
        return false;
    target = std::clamp(target, headerOffset, doc.nodeCount());
    target = std::min(target, lastBody + 1);
    if (target >= first && target <= last + 1)
        return false;
    execute(context, first, last, target);
    return true;
}

void BlockMoveEngine::execute(BlockMoveContext& context, int first, int last, int target,
                              std::optional<QString> insertedParagraphId)
{
    Editor& editor = context.editor();
    MutableDocument& doc = editor.document();
    const int count = last - first + 1;
    QStringList moved;
    for (int i = first; i <= last; ++i)
        moved << doc.nodeAt(i)->id();

    const std::optional<DocumentSelection> selection = editor.composer().selection();
    const std::optional<DocumentPosition> extent = selection ? std::optional(selection->extent) : std::nullopt;
    const bool keepOffset = extent && moved.contains(extent->nodeId);

    context.pushHistorySnapshot(true, QStringLiteral("blockMove"));

    std::vector<EditRequestPtr> requests;
    if (insertedParagraphId)
        requests.push_back(std::make_shared<InsertNodeAtIndexRequest>(
            last + 1, std::make_shared<ParagraphNode>(*insertedParagraphId, AttributedText())));
    // Moving one node at a time: upwards each lands at target + k; downwards the run's
    // first node goes to the slot before the target until the whole run has passed.
    const int destination = target > last ? target - count : target;
    for (int k = 0; k < count; ++k) {
        if (target > last)
            requests.push_back(std::make_shared<MoveNodeRequest>(moved[k], destination + count - 1));
        else
            requests.push_back(std::make_shared<MoveNodeRequest>(moved[k], destination + k));
    }

    // The caret ends collapsed: in the block that held it (same offset), else at the start
    // of the first moved block.
    const QString caretNode = keepOffset ? extent->nodeId : moved.front();
    std::optional<DocumentPosition> caret;
    if (const NodePtr node = doc.nodeById(caretNode)) {
        if (const auto* text = dynamic_cast<const TextNode*>(node.get())) {
            int offset = 0;
            if (keepOffset)
                if (const auto* pos = asTextPosition(extent->nodePosition))
                    offset = std::clamp(pos->offset, 0, text->text().length());
            caret = DocumentPosition::text(caretNode, offset);
        } else {
            caret = DocumentPosition{caretNode, node->beginningPosition()};
        }
    }
    if (caret)
        requests.push_back(std::make_shared<ChangeSelectionRequest>(DocumentSelection::collapsed(*caret),
                                                                    SelectionReason::userInteraction));
    editor.execute(requests);

    context.invalidateCaches();
    context.markDirtyAndSerialize(QStringLiteral("blockMove"));
    context.ensureNodeVisible(moved.front());
    context.refreshUI();
}

KeyboardMoveResult moveSelectedBlocks(BlockMoveContext& context, int direction)
{
    const MutableDocument& doc = context.editor().document();
    const QStringList ids = BlockMoveEngine::getSelectedBodyNodeIds(doc, context.editor().composer().selection());
    if (ids.isEmpty())
        return KeyboardMoveResult::nothing;
    if (direction < 0) {
        const int i = doc.indexOf(ids.front());
        if (i >= 0 && i <= context.virtualHeaderOffset())
            return KeyboardMoveResult::atTop;
    } else {
        const int j = doc.indexOf(ids.back());
        if (j >= 0 && j >= BlockMoveEngine::lastBodyIndex(doc))
            return KeyboardMoveResult::atBottom;
    }
    return BlockMoveEngine::moveBlocks(context, ids, direction < 0 ? -1 : 1) ? KeyboardMoveResult::moved
                                                                             : KeyboardMoveResult::nothing;
}

QString blockMoveEdgeMessage(KeyboardMoveResult result)
{
    if (result == KeyboardMoveResult::atTop)
        return S::tr(QStringLiteral("Already at the top"), QStringLiteral("已是第一个块"));
    if (result == KeyboardMoveResult::atBottom)
        return S::tr(QStringLiteral("Already at the bottom"), QStringLiteral("已是最后一个块"));
    return {};
}

} // namespace zn
