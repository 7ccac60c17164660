#pragma once
#include "core/editor/ops/block_move_engine.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>

namespace zn {

class MutableDocument;
class TimerSource;

// Where the pointer is relative to a block: its upper part, its lower part, or the middle.
enum class DropZone { before, after, deadZone };

// (y - top) / height clamped to 0..1 (0.5 for no height): below 0.45 before, above 0.55
// after, else the dead zone (both bounds included).
DropZone calculateDropZone(double y, double blockTop, double blockHeight);
// Auto-scroll speed in pixels per tick for a pointer y measured from the editor's top:
// negative within 48 px of the top, positive within 48 px of the bottom, growing with the
// square of the depth into that zone up to 10.
double calculateAutoScrollDelta(double y, double editorHeight);

// A block the pointer hit: its id and its global rectangle.
struct BlockHit {
    QString nodeId;
    QRectF rect;
};

// The editor's geometry as the drag controller and the gutter read it (global coordinates).
class BlockDragLayoutProvider {
public:
    virtual ~BlockDragLayoutProvider() = default;
    virtual double contentLeftOffset() const = 0;
    virtual double contentAreaWidth() const = 0;
    virtual std::optional<QRectF> getNodeGlobalRect(const QString& nodeId) = 0;
    virtual std::optional<QRectF> getEditorGlobalRect() = 0;
    // The body block nearest to a global y; none over the virtual header or footer.
    virtual std::optional<BlockHit> hitTestNodeAtGlobalY(double globalY) = 0;
    virtual QStringList getBodyNodeIds() const = 0;
    // The scroll position, none while the editor has none.
    virtual std::optional<double> scrollOffset() const = 0;
    virtual double maxScrollExtent() const = 0;
    virtual void jumpTo(double offset) = 0;
    virtual QString getNodeTypeName(const QString& nodeId) const = 0;
    virtual QString getNodePreviewText(const QString& nodeId) const = 0;
};

// The drag ghost's texts: "H1".."H6", "Quote", "Paragraph", "List", "Task", "Image",
// "Table", "Collapsible" or "Block"; "" for a missing node.
QString blockDragTypeName(const MutableDocument& document, const QString& nodeId);
// The block's text, its first 50 code units and "..." when longer; "" for non-text nodes.
QString blockDragPreviewText(const MutableDocument& document, const QString& nodeId);

// One drag of a block by its gutter grip: the hovered block, the dragged block, the drop
// target (an index into the body id list; the body count means after the last block) and
// the indicator's global y, auto-scroll every 16 ms while the pointer is near the top or
// bottom edge, and on release the move through BlockMoveEngine. Tells its listeners
// (changed()) after every state change. Geometry and the move context must outlive it;
// time comes from the timer source given. UI thread only.
class BlockDragController : public QObject {
    Q_OBJECT
public:
    static constexpr int kAutoScrollTickMs = 16;

    BlockDragController(BlockDragLayoutProvider& layout, BlockMoveContext& moves, TimerSource& timers,
                        QObject* parent = nullptr);
    ~BlockDragController() override;

    void onBlockHover(const std::optional<QString>& nodeId);
    void startDrag(const QString& nodeId, QPointF globalPosition, int pointerId);
    // The pointer of the drag moved / was released.
    void updateDrag(QPointF globalPosition);
    void endDrag();
    void cancelDrag();

    const std::optional<QString>& hoveredNodeId() const { return _hovered; }
    bool isDragging() const { return _dragging; }
    const std::optional<QString>& draggedNodeId() const { return _dragged; }
    std::optional<int> dropTargetIndex() const { return _target; }
    QPointF dragPosition() const { return _position; }
    std::optional<double> dropIndicatorY() const { return _indicatorY; }
    std::optional<int> pointerId() const { return _pointerId; }
    bool autoScrolling() const { return _timer != 0; }

Q_SIGNALS:
    void changed();

private:
    void updateTarget();
    void updateAutoScroll();
    void scheduleTick();
    void tick();
    void stopAutoScroll();
    void reset();

    BlockDragLayoutProvider& _layout;
    BlockMoveContext& _moves;
    TimerSource& _timers;
    std::optional<QString> _hovered;
    bool _dragging = false;
    std::optional<QString> _dragged;
    std::optional<int> _target;
    QPointF _position;
    std::optional<double> _indicatorY;
    std::optional<int> _pointerId;
    std::optional<int> _lastStableTarget;
    int _timer = 0;
};

} // namespace zn
