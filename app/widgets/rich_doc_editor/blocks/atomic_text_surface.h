#pragma once
#include "widgets/rich_doc_editor/block_component.h"

namespace zn {

// A paragraph shown as one unit (a rule, a note reference): two caret stops, text offset 0
// before it and textLength after it; a point in the left half means before, in the right
// half after; any selection touching it covers the whole box. Subclasses paint the content
// and give the content height.
class AtomicTextSurface : public BlockComponent {
public:
    explicit AtomicTextSurface(NodePtr node) : BlockComponent(std::move(node)) {}

    // The paragraph's text length, at least 1 (an empty rule still has an edge after it).
    int textLength() const;

    NodePosition positionAt(QPointF point) const override;
    QRectF caretRect(const NodePosition& position) const override;
    QList<QRectF> selectionRects(const NodePosition& from, const NodePosition& to) const override;
    std::optional<NodePosition> moveLeft(const NodePosition& p, MoveUnit unit) const override;
    std::optional<NodePosition> moveRight(const NodePosition& p, MoveUnit unit) const override;
    NodePosition positionAtX(qreal x, bool lastLine) const override;
    NodePosition lineStart(const NodePosition&) const override { return TextNodePosition{0}; }
    NodePosition lineEnd(const NodePosition&) const override { return TextNodePosition{textLength()}; }
    std::pair<NodePosition, NodePosition> wordAt(const NodePosition&) const override
    {
        return {TextNodePosition{0}, TextNodePosition{textLength()}};
    }
    Qt::CursorShape cursorAt(QPointF) const override { return Qt::ArrowCursor; }

protected:
    // The clamped offset of a position: 0 for anything but a text position.
    int clampedOffset(const NodePosition& p) const;
};

} // namespace zn
