#include "widgets/rich_doc_editor/block_drag_gutter.h"

#include "widgets/rich_doc_editor/document_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace zn {

namespace {

constexpr double kGutterHandleSize = 24;
constexpr double kGutterHandleRight = 8;
constexpr double kGutterFollowHeight = 80;
constexpr double kGutterFollowInset = 12;
constexpr double kGutterFirstLine = 40;
constexpr double kGutterLeftOffset = 56;
constexpr double kGutterRightInset = 42;
constexpr int kGutterGhostOffset = 12;

QColor gutterAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

// Six dots in three rows and two columns, centred in a box.
void gutterGripDots(QPainter& p, const QRectF& box, const QColor& color, double radius, double spacing)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    const double x0 = box.left() + (box.width() - spacing) / 2;
    const double y0 = box.top() + (box.height() - 2 * spacing) / 2;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 2; ++col)
            p.drawEllipse(QPointF(x0 + spacing * col, y0 + spacing * row), radius, radius);
}

// The block's ghost under the pointer: grip, type name and a line of its text.
class BlockDragGhost : public QWidget {
public:
    BlockDragGhost(QWidget* parent, QString typeName, QString preview, int maxWidth, BlockDragColors colors)
        : QWidget(parent), _type(std::move(typeName)), _preview(std::move(preview)), _colors(colors)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setWindowOpacity(0.85);
        QFont small = font();
        small.setPixelSize(10);
        QFont body = font();
        body.setPixelSize(12);
        const int textWidth = std::max(QFontMetrics(small).horizontalAdvance(_type), QFontMetrics(body).horizontalAdvance(_preview));
        resize(std::clamp(10 + 12 + 8 + textWidth + 10, 60, maxWidth), std::min(80, 6 + 14 + 16 + 6));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(0.85);
        p.setPen(QPen(gutterAlpha(_colors.subtleInk, 0.2), 1));
        p.setBrush(_colors.paper);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        gutterGripDots(p, QRectF(10, (height() - 20) / 2.0, 12, 20), _colors.subtleInk, 1.8, 6);
        const int x = 10 + 12 + 8;
        const int w = width() - x - 10;
        QFont small = font();
        small.setPixelSize(10);
        small.setWeight(QFont::Medium);
        QFont body = font();
        body.setPixelSize(12);
        int y = 6;
        if (!_type.isEmpty()) {
            p.setFont(small);
            p.setPen(_colors.subtleInk);
            p.drawText(QRect(x, y, w, 13), Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetrics(small).elidedText(_type, Qt::ElideRight, w));
            y += 14;
        }
        if (!_preview.isEmpty()) {
            p.setFont(body);
            p.setPen(_colors.ink);
            p.drawText(QRect(x, y, w, 16), Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetrics(body).elidedText(_preview, Qt::ElideRight, w));
        }
    }

private:
    QString _type;
    QString _preview;
    BlockDragColors _colors;
};

} // namespace

// Draws the handle, the block outline and the drop indicator over the document.
class BlockDragGutterLayer : public DocumentLayer {
public:
    explicit BlockDragGutterLayer(BlockDragGutter& gutter) : _gutter(&gutter) {}

    void paint(QPainter& p, DocumentView& view, const QRectF&) override
    {
        if (!_gutter)
            return;
        const BlockDragGutter& g = *_gutter;
        const BlockDragColors& c = _gutter->colors();
        const double top = view.scrollOffset();
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        if (g._outline && g._hoveredRect) {
            const QPointF tl = view.viewport()->mapFromGlobal(g._hoveredRect->topLeft());
            const QRectF r(tl + QPointF(0, top), g._hoveredRect->size());
            p.setPen(QPen(gutterAlpha(c.ink, 0.42), 1.5));
            p.setBrush(gutterAlpha(c.ink, 0.04));
            p.drawRoundedRect(r, 4, 4);
        }
        if (const auto handle = g.handleRect()) {
            const QRectF r = handle->translated(0, top);
            p.setPen(Qt::NoPen);
            p.setBrush(gutterAlpha(c.subtleInk, 0.12));
            p.drawRoundedRect(r, 4, 4);
            gutterGripDots(p, r, gutterAlpha(c.subtleInk, 0.65), 1.6, 5);
        }
        if (g._controller.isDragging() && g._controller.dropIndicatorY()) {
            const double y = view.viewport()->mapFromGlobal(QPointF(0, *g._controller.dropIndicatorY())).y() + top;
            const double left = g._layout.contentLeftOffset();
            const double width = g._layout.contentAreaWidth();
            p.setPen(Qt::NoPen);
            p.setBrush(gutterAlpha(c.ink, 0.85));
            p.drawEllipse(QPointF(left + 4, y), 4, 4);
            p.drawRect(QRectF(left + 4, y - 1, width - 4, 2));
        }
        p.restore();
    }

private:
    QPointer<BlockDragGutter> _gutter;
};

// --- Layout provider ---

DocumentViewDragLayout::DocumentViewDragLayout(DocumentView& view, std::function<bool()> fixedPage)
    : _view(view), _fixedPage(std::move(fixedPage))
{
}

double DocumentViewDragLayout::contentLeftOffset() const
{
    return _fixedPage && _fixedPage() ? 0 : kGutterLeftOffset;
}

double DocumentViewDragLayout::contentAreaWidth() const
{
    const double w = _view.viewport()->width();
    if (w <= 0)
        return 400;
    return w - contentLeftOffset() - (_fixedPage && _fixedPage() ? 0 : kGutterRightInset);
}

std::optional<QRectF> DocumentViewDragLayout::getNodeGlobalRect(const QString& nodeId)
{
    const auto r = _view.nodeRect(nodeId);
    if (!r)
        return std::nullopt;
    const QRectF local = _view.documentToViewport(*r);
    return QRectF(_view.viewport()->mapToGlobal(local.topLeft()), local.size());
}

std::optional<QRectF> DocumentViewDragLayout::getEditorGlobalRect()
{
    QWidget* vp = _view.viewport();
    if (vp->width() <= 0 || vp->height() <= 0)
        return std::nullopt;
    return QRectF(vp->mapToGlobal(QPointF(0, 0)), QSizeF(vp->size()));
}

std::optional<BlockHit> DocumentViewDragLayout::hitTestNodeAtGlobalY(double globalY)
{
    const double y = _view.viewport()->mapFromGlobal(QPointF(0, globalY)).y() + _view.scrollOffset();
    const QString id = _view.nodeIdAtY(y);
    if (id.isEmpty() || isVirtualNodeId(id))
        return std::nullopt;
    const auto rect = getNodeGlobalRect(id);
    if (!rect)
        return std::nullopt;
    return BlockHit{id, *rect};
}

QStringList DocumentViewDragLayout::getBodyNodeIds() const
{
    QStringList ids;
    for (const auto& n : _view.document().nodes())
        if (!isVirtualNodeId(n->id()))
            ids << n->id();
    return ids;
}

std::optional<double> DocumentViewDragLayout::scrollOffset() const { return _view.scrollOffset(); }
double DocumentViewDragLayout::maxScrollExtent() const { return _view.verticalScrollBar()->maximum(); }
void DocumentViewDragLayout::jumpTo(double offset) { _view.setScrollOffset(int(offset)); }
QString DocumentViewDragLayout::getNodeTypeName(const QString& id) const { return blockDragTypeName(_view.document(), id); }
QString DocumentViewDragLayout::getNodePreviewText(const QString& id) const
{
    return blockDragPreviewText(_view.document(), id);
}

// --- The gutter ---

BlockDragGutter::BlockDragGutter(DocumentView& view, BlockDragController& controller, BlockDragLayoutProvider& layout)
    : QObject(&view), _view(view), _viewport(view.viewport()), _controller(controller), _layout(layout)
{
    _layer = std::make_shared<BlockDragGutterLayer>(*this);
    _view.addLayer(_layer);
    _viewport->installEventFilter(this);
    connect(_viewport, &QObject::destroyed, this, [this] { _viewGone = true; });
    connect(&_controller, &BlockDragController::changed, this, &BlockDragGutter::onControllerChanged);
}

BlockDragGutter::~BlockDragGutter()
{
    if (!viewGone())
        _view.removeLayer(_layer);
    if (_ghost)
        delete _ghost;
}

void BlockDragGutter::setColors(const BlockDragColors& colors)
{
    _colors = colors;
    _view.viewport()->update();
}

bool BlockDragGutter::viewGone() const
{
    // While the view is being destroyed its viewport's parent is no scroll area any more.
    return _viewGone || !_viewport || !qobject_cast<QAbstractScrollArea*>(_viewport->parentWidget());
}

const BlockDragColors& BlockDragGutter::colors()
{
    if (_colorSource)
        _colors = _colorSource();
    return _colors;
}

double BlockDragGutter::gutterWidth() const { return _view.stylesheet().documentPadding.left(); }

QWidget* BlockDragGutter::ghost() const { return _ghost; }

std::optional<QRectF> BlockDragGutter::handleRect() const
{
    if (_handleOpacity <= 0 || !_hoveredRect)
        return std::nullopt;
    QWidget* vp = _view.viewport();
    const double t = vp->mapFromGlobal(_hoveredRect->topLeft()).y();
    const double h = _hoveredRect->height();
    double y = 0;
    if (h > kGutterFollowHeight && _hoverY) {
        const double local = vp->mapFromGlobal(QPointF(0, *_hoverY)).y();
        y = t + std::clamp(local - t - kGutterFollowInset, kGutterFollowInset,
                           std::max(h - kGutterFollowInset - kGutterHandleSize, kGutterFollowInset));
    } else {
        y = t + (std::clamp(h, 0.0, kGutterFirstLine) - kGutterHandleSize) / 2;
    }
    const double x = std::max(0.0, gutterWidth() - kGutterHandleRight - kGutterHandleSize);
    return QRectF(x, std::max(y, 0.0), kGutterHandleSize, kGutterHandleSize);
}

void BlockDragGutter::hover(QPointF viewportPos, QPointF globalPos)
{
    const std::optional<BlockHit> hit = _layout.hitTestNodeAtGlobalY(globalPos.y());
    _controller.onBlockHover(hit ? std::optional(hit->nodeId) : std::nullopt);
    const auto handle = handleRect();
    const bool onHandle = handle && handle->contains(viewportPos);
    setHandleHovered(onHandle);
    // The handle does not chase the mouse while it is being aimed at.
    if (onHandle || _hoverY == globalPos.y())
        return;
    _hoverY = globalPos.y();
    if (hit && _handleOpacity > 0)
        _hoveredRect = hit->rect;
    _view.viewport()->update();
}

void BlockDragGutter::setHandleHovered(bool hovered)
{
    if (hovered == _handleHovered)
        return;
    _handleHovered = hovered;
    _outline = hovered && _hoveredRect && !_controller.isDragging();
    _view.viewport()->update();
}

void BlockDragGutter::onControllerChanged()
{
    if (viewGone())
        return;
    const bool wasDragging = _wasDragging;
    _wasDragging = _controller.isDragging();
    if (_controller.isDragging()) {
        if (_ghost) {
            const QPoint p = _view.viewport()->mapFromGlobal(_controller.dragPosition().toPoint());
            _ghost->move(p + QPoint(kGutterGhostOffset, kGutterGhostOffset));
        }
        _handleOpacity = 0;
        _outline = false;
    } else {
        if (_ghost)
            delete _ghost;
        if (wasDragging && _handleHovered) {
            // The block may have moved: outline it at its new place after the frame.
            QPointer<BlockDragGutter> self(this);
            QTimer::singleShot(0, this, [self] {
                if (!self || self->_controller.isDragging() || !self->_handleHovered || !self->_controller.hoveredNodeId())
                    return;
                if (const auto r = self->_layout.getNodeGlobalRect(*self->_controller.hoveredNodeId())) {
                    self->_hoveredRect = *r;
                    self->_outline = true;
                    self->_view.viewport()->update();
                }
            });
        }
        const auto& hovered = _controller.hoveredNodeId();
        const auto rect = hovered ? _layout.getNodeGlobalRect(*hovered) : std::nullopt;
        if (!rect) {
            _handleOpacity = 0;
            _hoveredRect.reset();
            _outline = false;
        } else {
            _handleOpacity = 1;
            if (!_handleHovered || !_hoveredRect)
                _hoveredRect = rect;
            else if (_hoveredRect != rect) {
                _hoveredRect = rect;
                _outline = true;
            }
        }
    }
    _view.viewport()->update();
}

bool BlockDragGutter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != _viewport.data() || viewGone())
        return QObject::eventFilter(watched, event);
    QWidget* vp = _viewport;
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (_controller.isDragging()) {
            _controller.updateDrag(e->globalPosition());
            return true;
        }
        // A gutter too narrow for the handle (small windows) has none.
        if (gutterWidth() >= kGutterHandleSize && e->position().x() < gutterWidth()) {
            hover(e->position(), e->globalPosition());
            vp->setCursor(handleVisible() ? Qt::OpenHandCursor : Qt::ArrowCursor);
            return !(e->buttons() & Qt::LeftButton);
        }
        if (_controller.hoveredNodeId()) {
            _controller.onBlockHover(std::nullopt);
            setHandleHovered(false);
        }
        return false;
    }
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->position().x() >= gutterWidth() || e->buttons() != Qt::LeftButton || !_controller.hoveredNodeId()
            || !_hoveredRect)
            return false;
        const QString id = *_controller.hoveredNodeId();
        if (_ghost)
            delete _ghost;
        const int width = std::clamp(int(_layout.contentAreaWidth() * 0.6), 100, 600);
        _ghost = new BlockDragGhost(vp, _layout.getNodeTypeName(id), _layout.getNodePreviewText(id), width, colors());
        _ghost->move(e->position().toPoint() + QPoint(kGutterGhostOffset, kGutterGhostOffset));
        _ghost->show();
        _controller.startDrag(id, e->globalPosition(), 0);
        vp->setCursor(Qt::ClosedHandCursor);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (_controller.isDragging()) {
            _controller.endDrag();
            vp->setCursor(Qt::IBeamCursor);
            return true;
        }
        return false;
    case QEvent::Leave:
        if (!_controller.isDragging()) {
            _controller.onBlockHover(std::nullopt);
            setHandleHovered(false);
        }
        return false;
    default:
        return false;
    }
}

} // namespace zn
