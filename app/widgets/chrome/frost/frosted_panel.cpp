#include "widgets/chrome/frost/frosted_panel.h"

#include "utils/color_utils.h"
#include "widgets/chrome/frost/backdrop_availability.h"
#include "widgets/chrome/frost/backdrop_blur.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace zn {
namespace {

QColor qc(quint32 argb) { return QColor::fromRgba(argb); }

QPainterPath roundedPath(const QRectF& r, const FrostedPanel::Corners& c)
{
    QPainterPath p;
    const qreal maxR = std::min(r.width(), r.height()) / 2;
    const qreal tl = std::min(c.topLeft, maxR), tr = std::min(c.topRight, maxR);
    const qreal br = std::min(c.bottomRight, maxR), bl = std::min(c.bottomLeft, maxR);
    p.moveTo(r.left() + tl, r.top());
    p.lineTo(r.right() - tr, r.top());
    p.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    p.lineTo(r.right(), r.bottom() - br);
    p.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    p.lineTo(r.left() + bl, r.bottom());
    p.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    p.lineTo(r.left(), r.top() + tl);
    p.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    p.closeSubpath();
    return p;
}

} // namespace

FrostedPanel::FrostedPanel(const FrostStyle& style, QWidget* parent) : QWidget(parent), _style(style)
{
    setAttribute(Qt::WA_NoSystemBackground);
    updateMargins();
}

void FrostedPanel::setFrostStyle(const FrostStyle& style)
{
    _style = style;
    invalidateBackdrop();
}

void FrostedPanel::setColors(quint32 surface, quint32 onSurface)
{
    _surface = surface;
    _onSurface = onSurface;
    _shadowCacheSize = {};
    update();
}

quint32 FrostedPanel::surfaceColor() const { return _surface.value_or(palette().color(QPalette::Window).rgba()); }
quint32 FrostedPanel::onSurfaceColor() const
{
    return _onSurface.value_or(palette().color(QPalette::WindowText).rgba());
}

void FrostedPanel::setCorners(const Corners& corners)
{
    _corners = corners;
    _shadowCacheSize = {};
    update();
}

void FrostedPanel::setBorderColor(std::optional<quint32> color)
{
    _borderColor = color;
    update();
}

void FrostedPanel::setShadow(double alpha, double blur, QPointF offset)
{
    _shadowAlpha = alpha;
    _shadowBlur = blur;
    _shadowOffset = offset;
    _shadowCacheSize = {};
    updateMargins();
}

void FrostedPanel::setPadding(const QMargins& padding)
{
    _padding = padding;
    updateMargins();
}

void FrostedPanel::setBlurBackdrop(bool on)
{
    _blurBackdrop = on;
    invalidateBackdrop();
}

QMargins FrostedPanel::shadowMargins() const
{
    // The blurred shadow fades out within about its blur radius: keep that room free.
    const int spread = int(std::ceil(_shadowBlur));
    const int dx = int(std::ceil(std::abs(_shadowOffset.x())));
    return {spread + dx, std::max(0, spread - int(_shadowOffset.y())), spread + dx,
            std::max(0, spread + int(_shadowOffset.y()))};
}

QRect FrostedPanel::panelRect() const { return rect().marginsRemoved(shadowMargins()); }

void FrostedPanel::updateMargins()
{
    setContentsMargins(shadowMargins() + _padding);
    update();
}

bool FrostedPanel::drawsBackdrop() const { return _blurBackdrop && BackdropAvailabilityScope::of(this); }

FrostFill FrostedPanel::currentFill() const
{
    return frostFill(_style, surfaceColor(), onSurfaceColor(), drawsBackdrop());
}

void FrostedPanel::invalidateBackdrop()
{
    _backdrop = {};
    _backdropGeometry = {};
    scheduleBackdrop();
    update();
}

void FrostedPanel::backdropAvailabilityChanged() { invalidateBackdrop(); }

void FrostedPanel::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    scheduleBackdrop();
}

void FrostedPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    scheduleBackdrop();
}

void FrostedPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    scheduleBackdrop();
}

void FrostedPanel::scheduleBackdrop()
{
    if (!drawsBackdrop() || _captureQueued || !isVisible())
        return;
    _captureQueued = true;
    // Rendering the window from inside a paint event would recurse; take the copy after it.
    QTimer::singleShot(0, this, [this] {
        _captureQueued = false;
        captureBackdrop();
    });
}

void FrostedPanel::captureBackdrop()
{
    QWidget* win = window();
    if (!drawsBackdrop() || !win || win == this)
        return;
    const QRect inWindow(mapTo(win, panelRect().topLeft()), panelRect().size());
    if (inWindow == _backdropGeometry && !_backdrop.isNull())
        return;
    if (inWindow.isEmpty())
        return;
    const qreal dpr = devicePixelRatioF();
    QImage grab((inWindow.size() * dpr), QImage::Format_ARGB32_Premultiplied);
    grab.setDevicePixelRatio(dpr);
    grab.fill(surfaceColor());
    _capturing = true;
    {
        // What lies under the panel: the window's background and the widgets stacked below
        // the branch that holds the panel (the panel's own content never enters the copy).
        QWidget* branch = this;
        while (branch->parentWidget() && branch->parentWidget() != win)
            branch = branch->parentWidget();
        QPainter p(&grab);
        win->render(&p, QPoint(), QRegion(inWindow), QWidget::DrawWindowBackground);
        for (QObject* o : win->children()) {
            auto* child = qobject_cast<QWidget*>(o);
            if (child == branch)
                break; // later siblings are stacked above the panel
            if (!child || !child->isVisible() || child->isWindow())
                continue;
            const QRect part = child->geometry().intersected(inWindow);
            if (part.isEmpty())
                continue;
            child->render(&p, part.topLeft() - inWindow.topLeft(), QRegion(part.translated(-child->pos())),
                          QWidget::DrawWindowBackground | QWidget::DrawChildren);
        }
    }
    _capturing = false;
    _backdrop = zn::blurBackdrop(grab, _style.blurSigma * dpr, currentFill().saturation);
    _backdrop.setDevicePixelRatio(dpr);
    _backdropGeometry = inWindow;
    update();
}

void FrostedPanel::paintEvent(QPaintEvent*)
{
    if (_capturing)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = panelRect();
    if (panel.isEmpty())
        return;
    const FrostFill fill = currentFill();
    const QPainterPath shape = roundedPath(panel, _corners);

    // Shadow: a blurred copy of the shape, cached per size.
    if (_shadowAlpha > 0) {
        if (_shadowCacheSize != size() || _shadowCache.isNull()) {
            QImage img(size(), QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            {
                QPainter sp(&img);
                sp.setRenderHint(QPainter::Antialiasing);
                sp.fillPath(shape.translated(_shadowOffset), qc(KXwithOpacity(fill.shadowBase, 1.0)));
            }
            _shadowCache = zn::blurBackdrop(img, _shadowBlur / 3, 1.0);
            _shadowCacheSize = size();
        }
        p.setOpacity(_shadowAlpha);
        p.drawImage(0, 0, _shadowCache);
        p.setOpacity(1.0);
    }

    p.save();
    p.setClipPath(shape);
    if (fill.tint >> 24 < 255) {
        if (!_backdrop.isNull() && drawsBackdrop())
            p.drawImage(panel.topLeft(), _backdrop);
        else
            p.fillPath(shape, qc(KXwithOpacity(surfaceColor(), 1.0))); // backdrop not taken yet
    }
    QLinearGradient g(panel.center().x(), panel.top(), panel.center().x(), panel.bottom());
    g.setColorAt(0.0, qc(fill.top));
    g.setColorAt(0.55, qc(fill.tint));
    g.setColorAt(1.0, qc(fill.bottom));
    p.fillPath(shape, g);
    p.restore();

    // The light edge, strongest at the top.
    if (fill.sheen > 0) {
        const QRectF edge = panel.adjusted(0.6, 0.6, -0.6, -0.6);
        QLinearGradient eg(edge.center().x(), edge.top(), edge.center().x(), edge.bottom());
        eg.setColorAt(0.0, qc(KXwithOpacity(0xFFFFFFFFu, 0.55 * fill.sheen)));
        eg.setColorAt(0.4, qc(KXwithOpacity(0xFFFFFFFFu, 0.14 * fill.sheen)));
        eg.setColorAt(1.0, qc(KXwithOpacity(0xFFFFFFFFu, 0.02 * fill.sheen)));
        p.setPen(QPen(QBrush(eg), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(roundedPath(edge, _corners));
    }
    if (_borderColor) {
        p.setPen(QPen(qc(*_borderColor), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(roundedPath(panel.adjusted(0.5, 0.5, -0.5, -0.5), _corners));
    }
}

} // namespace zn
