#include "widgets/chrome/controls/smart_signal_hub.h"

#include "l10n/s.h"
#include "theme/design_tokens.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace zn {
namespace {

QColor hubTint(QRgb rgb, double opacity)
{
    QColor c = QColor::fromRgb(rgb);
    c.setAlphaF(float(opacity));
    return c;
}

QString hubText(bool chinese, const char* en, const char* zh)
{
    return chinese ? QString::fromUtf8(zh) : QString::fromUtf8(en);
}

} // namespace

SmartSignalHub::SmartSignalHub(SignalService* service, QWidget* parent)
    : QWidget(parent), _signals(service ? service : &SignalService::instance()), _pulse(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("smartSignalHub"));
    setAttribute(Qt::WA_Hover);
    _pulse->setStartValue(0.4);
    _pulse->setEndValue(1.0);
    _pulse->setDuration(kPulseMs);
    _pulse->setEasingCurve(QEasingCurve::InOutCubic);
    // Forwards, then backwards, without end.
    connect(_pulse, &QVariantAnimation::finished, this, [this] {
        _pulse->setDirection(_pulse->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                                 : QAbstractAnimation::Forward);
        _pulse->start();
    });
    connect(_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _opacity = v.toDouble();
        update();
    });
    connect(_signals, &SignalService::stateChanged, this, [this](const SignalState& s) { present(s); });
    present(_signals->current());
}

void SmartSignalHub::setDotSize(int size)
{
    if (size == _size)
        return;
    _size = size;
    updateGeometry();
    update();
}

bool SmartSignalHub::pulsing() const { return _pulse->state() == QAbstractAnimation::Running; }

QSize SmartSignalHub::sizeHint() const { return {_size + 8, _size + 8}; }

SmartSignalHub::Look SmartSignalHub::lookFor(const SignalState& state, bool dark, QRgb surface, bool chinese)
{
    ColorScheme scheme = ColorScheme::fromSeed(0xFF5B7553, dark);
    const quint32 bg = surface;
    const QString msg = state.message.value_or(QString());
    auto text = [&](const char* en, const char* zh) { return msg.isEmpty() ? hubText(chinese, en, zh) : msg; };
    switch (state.type) {
    case SignalType::error:
        return {QColor::fromRgba(KXStatusColor::danger(scheme, bg, 3.0)), text("Error", "错误"), true};
    case SignalType::auth:
        return {hubTint(0xFF5722, 0.9), text("Auth Required", "需要认证"), true};
    case SignalType::warning:
        return {hubTint(0xFFC107, 0.9), text("Warning", "警告"), false};
    case SignalType::refactoring:
        return {hubTint(0x3F51B5, 0.8), text("Refactoring...", "重构中..."), true};
    case SignalType::saving:
        return {QColor::fromRgba(KXStatusColor::warning(scheme, bg, 3.0)), hubText(chinese, "Saving...", "保存中..."), true};
    case SignalType::saved:
        return {QColor::fromRgba(KXStatusColor::success(scheme, bg, 3.0)), text("Saved", "已保存"), false};
    case SignalType::info:
        return {hubTint(0x2196F3, 0.6), text("Info", "信息"), false};
    case SignalType::idle:
        break;
    }
    return {hubTint(0x9E9E9E, 0.3), hubText(chinese, "System Ready", "系统就绪"), false};
}

SmartSignalHub::Look SmartSignalHub::look() const
{
    const QColor window = palette().color(QPalette::Window);
    return lookFor(_state, window.lightness() < 128, window.rgba(), S::isZh());
}

void SmartSignalHub::present(const SignalState& state)
{
    _state = state;
    const Look l = look();
    setToolTip(l.label);
    setCursor(_state.onAction ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (l.pulses && !pulsing()) {
        _pulse->setDirection(QAbstractAnimation::Forward);
        _pulse->start();
    } else if (!l.pulses) {
        _pulse->stop();
        _opacity = 1.0;
    }
    update();
}

void SmartSignalHub::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor c = look().color;
    c.setAlphaF(c.alphaF() * float(_opacity));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const QRectF dot(QPointF(0, 0), QSizeF(_size, _size));
    p.drawEllipse(dot.translated(QRectF(rect()).center() - dot.center()));
}

void SmartSignalHub::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _state.onAction) {
        const std::function<void()> action = _state.onAction;
        action();
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

void SmartSignalHub::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::LanguageChange)
        present(_state);
}

} // namespace zn
