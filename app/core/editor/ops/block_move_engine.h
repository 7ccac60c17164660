#pragma once
#include "core/editor/document_position.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace zn {

class Editor;
class MutableDocument;

// What the block move engine needs of its editor. The rich editor implements it once per
// editor; the drag controller uses the same instance.
class BlockMoveContext {
public:
    virtual ~BlockMoveContext() = default;
    // Every change goes through this editor (its document and composer).
    virtual Editor& editor() = 0;
    // Index of the first body node: 1 when the document starts with the virtual header.
    virtual int virtualHeaderOffset() const = 0;
    // Records an undo snapshot of the document as it is now (before the move).
    virtual void pushHistorySnapshot(bool force, const QString& tag) = 0;
    // Marks the document changed and hands out the draft now.
    virtual void markDirtyAndSerialize(const QString& reason) = 0;
    // Drops incremental draft caches so the next draft is built in full.
    virtual void invalidateCaches() = 0;
    // Lays the editor out again and tells that the viewport changed.
    virtual void refreshUI() = 0;
    // Scrolls the node into view after the next layout (quietly does nothing on failure).
    virtual void ensureNodeVisible(const QString& nodeId) = 0;
};

// Moves a contiguous run of body blocks (never the virtual header or footer) to a new
// place as one undoable step: snapshot "blockMove" first, then the node order, the draft,
// a collapsed caret (kept in the block that held it, else at the start of the first moved
// block) and the moved block scrolled into view. Nodes keep their ids and content.
// Stateless; UI thread only.
class BlockMoveEngine {
public:
    // Ids of the body nodes from the selection's base node to its extent node, in document
    // order; empty when either node is missing.
    static QStringList getSelectedBodyNodeIds(const MutableDocument& document,
                                              const std::optional<DocumentSelection>& selection);
    // Greatest index of a body node, -1 without one.
    static int lastBodyIndex(const MutableDocument& document);

    // Moves by one position (direction -1 up, +1 down) or before the node now at
    // targetIndex. False when refused: nothing changed, no snapshot.
    static bool moveBlocks(BlockMoveContext& context, const QStringList& nodeIds, int direction);
    static bool moveBlocksTo(BlockMoveContext& context, const QStringList& nodeIds, int targetIndex);

private:
    static bool move(BlockMoveContext& context, const QStringList& nodeIds, std::optional<int> direction,
                     std::optional<int> targetIndex);
    static void execute(BlockMoveContext& context, int first, int last, int target,
                        std::optional<QString> insertedParagraphId = std::nullopt);
};

// What a keyboard move of the selection did.
enum class KeyboardMoveResult { moved, atTop, atBottom, nothing };

// Alt+Up / Alt+Down: moves the blocks of the current selection by one; at the first or last
// body block nothing moves and the caller shows the toast.
KeyboardMoveResult moveSelectedBlocks(BlockMoveContext& context, int direction);
// "Already at the top" / "Already at the bottom" in the current language.
QString blockMoveEdgeMessage(KeyboardMoveResult result);

} // namespace zn
