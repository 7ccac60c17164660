#include "widgets/chrome/toast/toast_host.h"

#include "utils/clock.h"
#include "widgets/chrome/toast/app_toast.h"
#include "widgets/chrome/toast/toast_card.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QWidget>

namespace zn {
namespace {

void fade(QWidget* card, bool in)
{
    auto* effect = new QGraphicsOpacityEffect(card);
    effect->setOpacity(in ? 0.0 : 1.0);
    card->setGraphicsEffect(effect);
    auto* anim = new QPropertyAnimation(effect, "opacity", card);
    anim->setDuration(ToastHost::kFadeMs);
    anim->setStartValue(in ? 0.0 : 1.0);
    anim->setEndValue(in ? 1.0 : 0.0);
    anim->setEasingCurve(in ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
    if (in) {
        // Drop the effect once opaque so the card's children paint without an offscreen pass.
        QObject::connect(anim, &QPropertyAnimation::finished, card, [card] { card->setGraphicsEffect(nullptr); });
    } else {
        QObject::connect(anim, &QPropertyAnimation::finished, card, &QObject::deleteLater);
    }
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

ToastHost* ToastHost::attach(QWidget* window, TimerSource* timers)
{
    if (!window)
        return nullptr;
    window = window->window();
    if (auto* existing = of(window))
        return existing;
    return new ToastHost(window, timers ? timers : &TimerSource::qt());
}

ToastHost* ToastHost::of(const QWidget* window)
{
    return window ? window->findChild<ToastHost*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

ToastHost::ToastHost(QWidget* window, TimerSource* timers)
    : QObject(window), _window(window), _timers(timers), _toast(new AppToast(this))
{
    setObjectName(QStringLiteral("toastHost"));
    window->installEventFilter(this);
    connect(_toast, &AppToast::currentChanged, this, &ToastHost::onMessageChanged);
    onMessageChanged();
}

ToastHost::~ToastHost()
{
    if (_timer)
        _timers->cancel(_timer);
}

void ToastHost::onMessageChanged()
{
    const auto& current = _toast->current();
    // The card follows the current value: replaced, or faded out when nothing is shown.
    if (!current || !_card || _card->messageId() != current->id) {
        if (_card) {
            ToastCard* old = _card;
            _card = nullptr;
            old->setAttribute(Qt::WA_TransparentForMouseEvents);
            fade(old, false);
        }
        if (current) {
            _card = new ToastCard(*current, _toast, _window);
            place();
            _card->show();
            _card->raise();
            fade(_card, true);
        }
    }
    // The timer: a new id restarts it; nothing current leaves a running timer to find nothing.
    if (!current || current->id == _lastHandledId)
        return;
    _lastHandledId = current->id;
    if (_timer)
        _timers->cancel(_timer);
    const int id = current->id;
    QPointer<AppToast> toast(_toast);
    _timer = _timers->start(current->durationMs, [this, toast, id] {
        _timer = 0;
        if (toast)
            toast->dismissIfCurrent(id);
    });
}

void ToastHost::place()
{
    if (!_card)
        return;
    const QMargins shadow = _card->shadowMargins();
    const int available = _window->width() - 32;
    const int panelWidth = std::min({kMaxWidth, available, _card->sizeHint().width() - shadow.left() - shadow.right()});
    const int w = panelWidth + shadow.left() + shadow.right();
    const int h = _card->heightForWidth(w) > 0 ? _card->heightForWidth(w) : _card->sizeHint().height();
    const int panelBottom = _window->height() - 24;
    _card->setGeometry((_window->width() - w) / 2, panelBottom - (h - shadow.bottom()), w, h);
}

bool ToastHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _window && event->type() == QEvent::Resize)
        place();
    return QObject::eventFilter(watched, event);
}

} // namespace zn
