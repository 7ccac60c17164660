#include "widgets/rich_editor/floating/formula_preview.h"

#include "core/typeset/math_typesetter.h"
#include "l10n/s.h"
#include "widgets/rich_editor/floating/floating_icons.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace zn {

FormulaPreview::FormulaPreview(QColor paper, QColor ink, QWidget* parent) : QFrame(parent), _paper(paper), _ink(ink)
{
    setObjectName(QStringLiteral("formulaPreview"));
    QColor border = ink;
    border.setAlphaF(0.15f);
    setStyleSheet(QStringLiteral("QFrame#formulaPreview { background: %1; border: 1px solid %2; border-radius: 12px; }"
                                 "QLabel { color: %3; background: transparent; }"
                                 "QToolButton { border: none; background: transparent; }")
                      .arg(paper.name(), border.name(QColor::HexArgb), ink.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 0, 6, 8);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    _pin = new QToolButton(this);
    _pin->setObjectName(QStringLiteral("formulaPin"));
    _pin->setFocusPolicy(Qt::NoFocus);
    connect(_pin, &QToolButton::clicked, this, [this] { setPinned(!_pinned); });
    header->addWidget(_pin);
    auto* title = new QLabel(S::tr(QStringLiteral("LaTeX Preview"), QStringLiteral("LaTeX 预览")), this);
    title->setAlignment(Qt::AlignCenter);
    header->addWidget(title, 1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("formulaClose"));
    close->setFocusPolicy(Qt::NoFocus);
    close->setIcon(floatingIcon(FloatingIcon::cross, ink, 14));
    close->setToolTip(S::tr(QStringLiteral("Close preview (Esc)"), QStringLiteral("关闭预览 (Esc)")));
    connect(close, &QToolButton::clicked, this, &FormulaPreview::closeRequested);
    header->addWidget(close);
    auto* headerBox = new QWidget(this);
    headerBox->setFixedHeight(32);
    headerBox->setLayout(header);
    column->addWidget(headerBox);
    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(border.name(QColor::HexArgb)));
    column->addWidget(divider);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    _body = new QLabel(scroll);
    _body->setObjectName(QStringLiteral("formulaBody"));
    _body->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    _body->setContentsMargins(8, 8, 8, 8);
    scroll->setWidget(_body);
    column->addWidget(scroll, 1);
    setPinned(false);
}

void FormulaPreview::setPinned(bool pinned)
{
    if (pinned && !_pinned && _pinnedAt.x() < 0)
        _pinnedAt = pos();
    _pinned = pinned;
    QColor pinInk = pinned ? palette().color(QPalette::Highlight) : _ink;
    _pin->setIcon(floatingIcon(pinned ? FloatingIcon::formatPainterFilled : FloatingIcon::formatPainter, pinInk, 14));
    _pin->setToolTip(pinned ? S::tr(QStringLiteral("Unpin preview"), QStringLiteral("取消固定"))
                            : S::tr(QStringLiteral("Pin preview"), QStringLiteral("固定预览")));
    if (!_source.isEmpty())
        place(_caret);
}

void FormulaPreview::showFormula(const QString& source, bool display, QRect caretInParent)
{
    _source = source;
    _display = display;
    _caret = caretInParent;
    render();
    place(caretInParent);
    show();
    raise();
}

void FormulaPreview::zoomStep(bool up)
{
    _zoom = std::clamp(_zoom * (up ? 1.1 : 0.9), kMinZoom, kMaxZoom);
    render();
}

void FormulaPreview::render()
{
    static MathTypesetter typesetter;
    const MathResult r = typesetter.typeset(_source, _display ? MathMode::Display : MathMode::Text, 18 * _zoom, _ink);
    if (const auto* box = std::get_if<MathBox>(&r)) {
        const qreal dpr = devicePixelRatioF();
        QImage img = box->toImage(dpr, 2);
        img.setDevicePixelRatio(dpr);
        _body->setPixmap(QPixmap::fromImage(img));
        _body->setToolTip({});
    } else {
        const auto& err = std::get<MathParseError>(r);
        _body->setText(err.message);
        _body->setToolTip(_source);
    }
}

void FormulaPreview::place(QRect caret)
{
    QWidget* host = parentWidget();
    if (!host)
        return;
    const int W = host->width();
    const int H = host->height();
    const int pw = std::clamp(int(0.42 * W), 280, 520);
    const int ph = std::clamp(int(0.35 * H), 120, 220);
    setFixedSize(std::max(200, pw), ph);
    if (_pinned) {
        if (_pinnedAt.x() < 0)
            _pinnedAt = QPoint(std::clamp(W - pw - 24, 0, std::max(0, W - 20)), 80);
        move(_pinnedAt);
        return;
    }
    const int left = std::clamp(caret.left(), 12, std::max(12, W - pw - 12));
    const int top = std::clamp(caret.bottom() + 48, 12, std::max(12, H - ph - 12));
    move(left, top);
}

bool FormulaPreview::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        const auto* g = static_cast<QNativeGestureEvent*>(event);
        if (g->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture reports each step as a change of scale; tiny jitters are ignored.
            const double scale = 1.0 + g->value();
            if (std::abs(scale - 1.0) >= 0.005) {
                _zoom = std::clamp(_zoom * scale, kMinZoom, kMaxZoom);
                render();
            }
            event->accept();
            return true;
        }
    }
    return QFrame::event(event);
}

void FormulaPreview::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) {
        zoomStep(event->angleDelta().y() > 0);
        event->accept();
        return;
    }
    QFrame::wheelEvent(event);
}

void FormulaPreview::mousePressEvent(QMouseEvent* event)
{
    _dragFrom = event->globalPosition().toPoint();
    event->accept();
}

void FormulaPreview::mouseMoveEvent(QMouseEvent* event)
{
    if (!_pinned || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint now = event->globalPosition().toPoint();
    _pinnedAt += now - _dragFrom;
    _dragFrom = now;
    move(_pinnedAt);
}

void FormulaPreview::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        Q_EMIT closeRequested();
        return;
    }
    QFrame::keyPressEvent(event);
}

void FormulaPreview::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    if (!_watchingOutside) {
        qApp->installEventFilter(this);
        _watchingOutside = true;
    }
}

void FormulaPreview::hideEvent(QHideEvent* event)
{
    if (_watchingOutside) {
        qApp->removeEventFilter(this);
        _watchingOutside = false;
    }
    QFrame::hideEvent(event);
}

bool FormulaPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (_pinned || !isVisible() || !watched->isWidgetType())
        return QFrame::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* me = static_cast<QMouseEvent*>(event);
        const QPoint global = me->globalPosition().toPoint();
        auto* target = static_cast<QWidget*>(watched);
        // One press reaches the filter once per widget it travels through: only the first counts.
        if (target->window() == window() && !rect().contains(mapFromGlobal(global))) {
            QMetaObject::invokeMethod(this, &FormulaPreview::closeRequested, Qt::QueuedConnection);
            return false; // the press still reaches what lies below
        }
    } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
               && static_cast<QWidget*>(watched)->window() == window()) {
        Q_EMIT closeRequested();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace zn
