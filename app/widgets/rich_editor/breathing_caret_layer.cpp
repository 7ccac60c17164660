#include "widgets/rich_editor/breathing_caret_layer.h"

#include <QPainter>
#include <QVariantAnimation>

namespace zn {

BreathingCaretLayer::BreathingCaretLayer(DocumentView& view, QColor color, bool reducedMotion)
    : _view(&view), _color(std::move(color)), _reducedMotion(reducedMotion)
{
    _animation = new QVariantAnimation(this);
    _animation->setDuration(kPeriodMs);
    _animation->setStartValue(1.0);
    _animation->setEndValue(0.0);
    _animation->setEasingCurve(QEasingCurve::InOutSine);
    // Back and forth: one full breath is two periods.
    connect(_animation, &QVariantAnimation::finished, this, [this] {
        _animation->setDirection(_animation->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                                        : QAbstractAnimation::Forward);
        _animation->start();
    });
    connect(_animation, &QVariantAnimation::valueChanged, this, [this] { repaintCaret(); });
    view.setBuiltInCaretEnabled(false);
    _listener = view.composer().addSelectionListener([this] { onSelectionChanged(); });
    onSelectionChanged();
}

BreathingCaretLayer::~BreathingCaretLayer()
{
    if (_view && _listener)
        _view->composer().removeSelectionListener(_listener);
}

qreal BreathingCaretLayer::opacity() const
{
    if (!_view || !_view->composer().selection())
        return 0;
    if (_reducedMotion)
        return 1;
    return _animation->currentValue().isValid() ? _animation->currentValue().toReal() : 1.0;
}

bool BreathingCaretLayer::isBreathing() const { return _animation->state() == QAbstractAnimation::Running; }

void BreathingCaretLayer::onSelectionChanged()
{
    _animation->stop();
    _animation->setDirection(QAbstractAnimation::Forward);
    if (!_view || !_view->composer().selection()) {
        repaintCaret();
        return;
    }
    _animation->setCurrentTime(0); // full strength at once
    if (!_reducedMotion)
        _animation->start();
    repaintCaret();
}

std::optional<QRectF> BreathingCaretLayer::caretRect() const
{
    // The view's own caret is off, so its "caret shown" answer does not apply here.
    if (!_view || !_view->hasFocus() || _view->isCaretSuppressed() || _view->embeddedWidgetHasFocus())
        return std::nullopt;
    const auto& sel = _view->composer().selection();
    if (!sel)
        return std::nullopt;
    auto r = _view->rectForPosition(sel->extent);
    if (!r)
        return std::nullopt;
    QRectF bar(r->left() - 1, r->top(), kWidth, r->height());
    const qreal width = _view->viewport()->width();
    if (width > 0 && bar.left() + kWidth >= width)
        bar.moveLeft(width - kWidth);
    return bar;
}

void BreathingCaretLayer::repaintCaret()
{
    if (!_view)
        return;
    if (!_lastPainted.isNull())
        _view->viewport()->update(_view->documentToViewport(_lastPainted).toAlignedRect().adjusted(-1, -1, 1, 1));
    if (const auto r = caretRect())
        _view->viewport()->update(_view->documentToViewport(*r).toAlignedRect().adjusted(-1, -1, 1, 1));
}

void BreathingCaretLayer::paint(QPainter& painter, DocumentView&, const QRectF&)
{
    const auto r = caretRect();
    _lastPainted = r.value_or(QRectF());
    if (!r)
        return;
    QColor c = _color;
    c.setAlphaF(float(c.alphaF() * opacity()));
    painter.fillRect(*r, c);
}

} // namespace zn
