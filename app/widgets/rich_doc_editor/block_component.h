#pragma once
#include "core/editor/editor.h"
#include "widgets/rich_doc_editor/editor_styles.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <memory>
#include <optional>

class QPainter;

namespace zn {

class DocumentView;

// How far a caret move goes.
enum class MoveUnit { character, word, line };

// What a component needs to know while painting: the part of the selection that falls in
// its node (both ends in this node's positions, in document order), the composing region
// of the input method in its node, and the colours.
struct ComponentPaintContext {
    std::optional<std::pair<NodePosition, NodePosition>> selection;
    // The selection goes on past the end of this node (paint a small tail).
    bool selectionContinuesAfter = false;
    std::optional<std::pair<int, int>> composingRange; // text offsets, end exclusive
    QColor selectionColor;
    QRectF exposed; // in the component's coordinates
};

// One block of the view: lays out, paints and answers geometric questions about one node.
// Coordinates are the component's own (0,0 at the top-left of its box, padding included).
// Positions are the node's own positions (text offsets or the two edges of an atomic
// node).
//
// The view owns components, creates them lazily near the viewport and calls layout()
// before any geometric question. A component may host one child QWidget (tables,
// canvases, diagrams): the view keeps it on top of the component's rectangle and hides
// it while the block is out of view.
class BlockComponent {
public:
    explicit BlockComponent(NodePtr node) : _node(std::move(node)) {}
    virtual ~BlockComponent() = default;
    BlockComponent(const BlockComponent&) = delete;
    BlockComponent& operator=(const BlockComponent&) = delete;

    const NodePtr& node() const { return _node; }
    // The node was replaced by a node with the same id (text or metadata changed).
    virtual void setNode(const NodePtr& node)
    {
        _node = node;
        _dirty = true;
    }
    const BlockStyle& style() const { return _style; }
    void setStyle(const BlockStyle& style)
    {
        _style = style;
        _dirty = true;
    }
    void markDirty() { _dirty = true; }
    bool needsLayout(qreal width) const { return _dirty || width != _laidOutWidth; }
    // Lays out for the given box width and sets size().
    void layout(qreal width)
    {
        _laidOutWidth = width;
        _size = performLayout(width);
        _dirty = false;
    }
    QSizeF size() const { return _size; }

    virtual void paint(QPainter& painter, const ComponentPaintContext& context) const = 0;

    // Hit testing: the nearest position to a point (points outside the box count too).
    virtual NodePosition positionAt(QPointF point) const = 0;
    // The caret's rectangle at a position (zero or small width, a line high).
    virtual QRectF caretRect(const NodePosition& position) const = 0;
    // The rectangles a selection between two positions of this node covers.
    virtual QList<QRectF> selectionRects(const NodePosition& from, const NodePosition& to) const;

    // Caret movement inside the block; no value means the move leaves the block.
    virtual std::optional<NodePosition> moveLeft(const NodePosition& p, MoveUnit unit) const;
    virtual std::optional<NodePosition> moveRight(const NodePosition& p, MoveUnit unit) const;
    virtual std::optional<NodePosition> moveUp(const NodePosition& p, qreal x) const;
    virtual std::optional<NodePosition> moveDown(const NodePosition& p, qreal x) const;
    // Entering the block from above (first line) or below (last line) at x.
    virtual NodePosition positionAtX(qreal x, bool lastLine) const;
    virtual NodePosition lineStart(const NodePosition&) const { return _node->beginningPosition(); }
    virtual NodePosition lineEnd(const NodePosition&) const { return _node->endPosition(); }
    // The word (or, for atomic blocks, the whole block) around a position.
    virtual std::pair<NodePosition, NodePosition> wordAt(const NodePosition&) const
    {
        return {_node->beginningPosition(), _node->endPosition()};
    }

    // A press on an in-block control (a task's check box). Answers true when it handled
    // the press; the view then leaves the selection alone.
    virtual bool pressAt(QPointF, Qt::KeyboardModifiers) { return false; }
    virtual Qt::CursorShape cursorAt(QPointF) const { return Qt::IBeamCursor; }

    // A hosted child widget, or null for a paint-only component.
    virtual QWidget* hostedWidget() const { return nullptr; }
    // Child widgets inside the block (inline placeholders) with their rectangles in the
    // component's coordinates; the view positions them.
    virtual QList<QPair<QWidget*, QRectF>> childWidgets() const { return {}; }

protected:
    virtual QSizeF performLayout(qreal width) = 0;

    NodePtr _node;
    BlockStyle _style;
    QSizeF _size;
    qreal _laidOutWidth = -1;
    bool _dirty = true;
};

// Everything a builder may hand to the component it makes.
struct ComponentContext {
    DocumentView& view;
    Editor& editor;
    const Stylesheet& stylesheet;
    QWidget* widgetParent; // parent of hosted widgets (the view's viewport)
    // The number of an ordered list item among the items before it (1-based).
    std::function<int(const QString& nodeId)> listOrdinal;
};

// Makes the component of a node, or answers null to let the next builder try. The
// program's builders go in front of the framework's; the view's fallback comes last.
class ComponentBuilder {
public:
    virtual ~ComponentBuilder() = default;
    virtual std::unique_ptr<BlockComponent> create(const ComponentContext& context, const NodePtr& node) = 0;
};

// An inline object that stands on a placeholder character of a text: painted in a box of
// its own size, or shown as a child widget there.
struct InlinePlaceholderView {
    QSizeF size{16, 16};
    std::function<void(QPainter&, const QRectF&)> paint;
    std::function<QWidget*(QWidget* parent)> createWidget; // optional
};
using InlinePlaceholderBuilder =
    std::function<std::optional<InlinePlaceholderView>(const PlaceholderPtr&, const QFont&)>;

} // namespace zn
