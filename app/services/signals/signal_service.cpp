#include "services/signals/signal_service.h"

#include "utils/clock.h"
#include "utils/log_categories.h"

#include <QPointer>

#include <utility>

namespace zn {

int signalPriority(SignalType type)
{
    switch (type) {
    case SignalType::error: return 0;
    case SignalType::auth: return 1;
    case SignalType::warning: return 2;
    case SignalType::refactoring: return 10;
    case SignalType::saving: return 13;
    case SignalType::saved: return 20;
    case SignalType::info: return 21;
    case SignalType::idle: return 99;
    }
    return 99;
}

std::optional<qint64> signalResetDelayMs(SignalType type)
{
    switch (type) {
    case SignalType::error:
    case SignalType::auth:
    case SignalType::warning: return 3500;
    case SignalType::saving: return 800;
    case SignalType::saved:
    case SignalType::info: return 2000;
    case SignalType::refactoring:
    case SignalType::idle: return std::nullopt;
    }
    return std::nullopt;
}

QString signalTypeName(SignalType type)
{
    static const char* const names[] = {"error", "auth", "warning", "refactoring", "saving", "saved", "info", "idle"};
    return QStringLiteral("SignalType.") + QString::fromLatin1(names[int(type)]);
}

QString SignalState::toString() const
{
    return QStringLiteral("SignalState(type: %1, msg: %2, data: null)")
        .arg(signalTypeName(type), message.value_or(QStringLiteral("null")));
}

SignalService::SignalService(TimerSource* timers) : _timers(timers ? timers : &TimerSource::qt())
{
    qRegisterMetaType<zn::SignalState>();
}

SignalService& SignalService::instance()
{
    static SignalService service;
    return service;
}

void SignalService::emitSignal(SignalType type, std::optional<QString> message, std::function<void()> onAction)
{
    const int next = signalPriority(type);
    const int now = signalPriority(_current.type);
    const bool accepted = type == SignalType::idle || _current.type == SignalType::idle || next <= now ||
        ((type == SignalType::saved || type == SignalType::info) && now >= 3);
    if (!accepted) {
        qCDebug(lcApp).noquote() << QStringLiteral("Signal %1 ignored: %2 is showing")
                                        .arg(signalTypeName(type), signalTypeName(_current.type));
        return;
    }
    _current = SignalState{type, std::move(message), std::move(onAction), ++_serial};
    qCDebug(lcApp).noquote() << QStringLiteral("Signal state %1: %2")
                                    .arg(signalTypeName(type), _current.message.value_or(QStringLiteral("null")));
    QMetaObject::invokeMethod(
        this, [this, state = _current] { Q_EMIT stateChanged(state); }, Qt::QueuedConnection);
    const std::optional<qint64> delay = signalResetDelayMs(type);
    if (!delay)
        return;
    const quint64 serial = _current.serial;
    QPointer<SignalService> self(this);
    _timers->start(*delay, [self, serial] {
        if (self && self->_current.serial == serial)
            self->emitSignal(SignalType::idle);
    });
}

} // namespace zn
