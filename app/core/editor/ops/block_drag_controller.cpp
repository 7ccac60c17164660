#include "core/editor/ops/block_drag_controller.h"

#include "core/editor/editor.h"
#include "core/editor/kx_collapsible_block_node.h"
#include "core/editor/kx_table_node.h"
#include "utils/clock.h"

#include <algorithm>

namespace zn {

namespace {
constexpr double kDragEdgeZone = 48;
constexpr double kDragMaxSpeed = 10;
constexpr int kDragPreviewLength = 50;
} // namespace

DropZone calculateDropZone(double y, double blockTop, double blockHeight)
{
    const double ratio = blockHeight <= 0 ? 0.5 : std::clamp((y - blockTop) / blockHeight, 0.0, 1.0);
    if (ratio < 0.45)
        return DropZone::before;
    if (ratio > 0.55)
        return DropZone::after;
    return DropZone::deadZone;
}

double calculateAutoScrollDelta(double y, double editorHeight)
{
    if (y < kDragEdgeZone) {
        const double t = std::clamp(1 - y / kDragEdgeZone, 0.0, 1.0);
        return -(t * t * kDragMaxSpeed);
    }
    if (y > editorHeight - kDragEdgeZone) {
        const double t = std::clamp(1 - (editorHeight - y) / kDragEdgeZone, 0.0, 1.0);
        return t * t * kDragMaxSpeed;
    }
    return 0;
}

QString blockDragTypeName(const MutableDocument& document, const QString& nodeId)
{
    const NodePtr node = document.nodeById(nodeId);
    if (!node)
        return {};
    if (dynamic_cast<const ParagraphNode*>(node.get())) {
        const auto a = node->metadata().attribution(node_keys::blockType);
        const QString id = a ? a->id() : QString();
        if (id.startsWith(QLatin1String("header")) && id.size() == 7 && id.at(6) >= QLatin1Char('1')
            && id.at(6) <= QLatin1Char('6'))
            return QStringLiteral("H") + id.at(6);
        if (id == QLatin1String("blockquote"))
            return QStringLiteral("Quote");
        return QStringLiteral("Paragraph");
    }
    if (dynamic_cast<const ListItemNode*>(node.get()))
        return QStringLiteral("List");
    if (dynamic_cast<const TaskNode*>(node.get()))
        return QStringLiteral("Task");
    if (dynamic_cast<const ImageNode*>(node.get()))
        return QStringLiteral("Image");
    if (dynamic_cast<const KXTableNode*>(node.get()))
        return QStringLiteral("Table");
    if (dynamic_cast<const KXCollapsibleBlockNode*>(node.get()))
        return QStringLiteral("Collapsible");
    return QStringLiteral("Block");
}

QString blockDragPreviewText(const MutableDocument& document, const QString& nodeId)
{
    const auto text = document.nodeAs<TextNode>(nodeId);
    if (!text)
        return {};
    const QString& s = text->text().toPlainText();
    return s.size() > kDragPreviewLength ? s.left(kDragPreviewLength) + QStringLiteral("...") : s;
}

BlockDragController::BlockDragController(BlockDragLayoutProvider& layout, BlockMoveContext& moves,
                                         TimerSource& timers, QObject* parent)
    : QObject(parent), _layout(layout), _moves(moves), _timers(timers)
{
}

BlockDragController::~BlockDragController() { stopAutoScroll(); }

void BlockDragController::onBlockHover(const std::optional<QString>& nodeId)
{
    if (_dragging || nodeId == _hovered)
        return;
    _hovered = nodeId;
    Q_EMIT changed();
}

void BlockDragController::startDrag(const QString& nodeId, QPointF globalPosition, int pointerId)
{
    if (_dragging || isVirtualNodeId(nodeId))
        return;
    _dragging = true;
    _dragged = nodeId;
    _position = globalPosition;
    _pointerId = pointerId;
    _target.reset();
    _lastStableTarget.reset();
    _indicatorY.reset();
    Q_EMIT changed();
}

void BlockDragController::updateDrag(QPointF globalPosition)
{
    if (!_dragging)
        return;
    _position = globalPosition;
    updateTarget();
    updateAutoScroll();
    Q_EMIT changed();
}

void BlockDragController::updateTarget()
{
    const std::optional<BlockHit> hit = _layout.hitTestNodeAtGlobalY(_position.y());
    if (!hit)
        return;
    const int i = int(_layout.getBodyNodeIds().indexOf(hit->nodeId));
    if (i < 0)
        return;
    const DropZone zone = calculateDropZone(_position.y(), hit->rect.top(), hit->rect.height());
    auto setTarget = [this](int target, double y) {
        _target = target;
        _lastStableTarget = target;
        _indicatorY = y;
    };
    if (zone == DropZone::before) {
        setTarget(i, hit->rect.top());
    } else if (zone == DropZone::after) {
        setTarget(i + 1, hit->rect.bottom());
    } else if (hit->nodeId != _dragged) {
        // The middle of another block keeps the last target (no flicker between two slots).
        if (_lastStableTarget)
            _target = _lastStableTarget;
        else
            setTarget(i, hit->rect.top());
    }
}

void BlockDragController::updateAutoScroll()
{
    const std::optional<QRectF> editor = _layout.getEditorGlobalRect();
    if (!editor)
        return;
    const double delta = calculateAutoScrollDelta(_position.y() - editor->top(), editor->height());
    if (delta == 0)
        stopAutoScroll();
    else if (!_timer)
        scheduleTick();
}

void BlockDragController::scheduleTick()
{
    _timer = _timers.start(kAutoScrollTickMs, [this] {
        _timer = 0;
        tick();
    });
}

void BlockDragController::tick()
{
    const std::optional<QRectF> editor = _layout.getEditorGlobalRect();
    if (!editor || !_dragging)
        return;
    const double delta = calculateAutoScrollDelta(_position.y() - editor->top(), editor->height());
    if (delta == 0)
        return;
    if (const std::optional<double> current = _layout.scrollOffset()) {
        const double next = std::clamp(*current + delta, 0.0, std::max(0.0, _layout.maxScrollExtent()));
        if (next != *current) {
            _layout.jumpTo(next);
            // The blocks moved under a still pointer.
            updateTarget();
            Q_EMIT changed();
        }
    }
    scheduleTick();
}

void BlockDragController::stopAutoScroll()
{
    if (_timer)
        _timers.cancel(std::exchange(_timer, 0));
}

void BlockDragController::endDrag()
{
    stopAutoScroll();
    if (_dragging && _dragged && _target) {
        const QStringList body = _layout.getBodyNodeIds();
        const int a = int(body.indexOf(*_dragged));
        const int target = *_target;
        // A drop right above or below the dragged block changes nothing; a drop at the end
        // of the body is always passed on.
        if (a >= 0 && (target >= body.size() || (target != a && target != a + 1)) && !body.isEmpty()) {
            const int firstBody = _moves.editor().document().indexOf(body.front());
            BlockMoveEngine::moveBlocksTo(_moves, {*_dragged}, firstBody + target);
        }
    }
    reset();
}

void BlockDragController::cancelDrag()
{
    stopAutoScroll();
    reset();
}

void BlockDragController::reset()
{
    _dragging = false;
    _dragged.reset();
    _target.reset();
    _indicatorY.reset();
    _pointerId.reset();
    _lastStableTarget.reset();
    Q_EMIT changed();
}

} // namespace zn
