#include "widgets/chrome/toast/app_toast.h"

#include "widgets/chrome/toast/toast_card.h"
#include "widgets/chrome/toast/toast_host.h"

#include <QPointer>
#include <QWidget>

namespace zn {

AppToast::AppToast(QObject* parent) : QObject(parent) {}

AppToast* AppToast::of(const QWidget* widget)
{
    if (!widget)
        return nullptr;
    auto* host = ToastHost::of(widget->window());
    return host ? host->toast() : nullptr;
}

int AppToast::show(const QString& message, ToastOptions options)
{
    if (message.trimmed().isEmpty())
        return 0;
    AppToastMessage m;
    m.text = message;
    return publish(std::move(m), std::move(options));
}

int AppToast::showWidget(ToastContentBuilder content, ToastOptions options)
{
    AppToastMessage m;
    m.content = std::move(content);
    return publish(std::move(m), std::move(options));
}

int AppToast::publish(AppToastMessage m, ToastOptions options)
{
    m.actionLabel = std::move(options.actionLabel);
    m.onAction = std::move(options.onAction);
    const int wanted = options.durationMs.value_or(kDefaultDurationMs);
    // Whoever offers an action needs time to reach it: the test is on the callback.
    m.durationMs = m.onAction && wanted < kMinActionDurationMs ? kMinActionDurationMs : wanted;
    m.id = ++_counter;
    _current = std::move(m);
    Q_EMIT currentChanged();
    return _current->id;
}

int AppToast::showLegacySnackBar(const LegacySnackBar& bar, std::optional<int> durationMs)
{
    ToastOptions options;
    options.durationMs = durationMs;
    if (bar.actionLabel) {
        options.actionLabel = bar.actionLabel;
        QPointer<AppToast> self(this);
        auto action = bar.onAction;
        options.onAction = [self, action] {
            if (self)
                self->dismiss();
            if (action)
                action();
        };
    }
    if (bar.text.trimmed().isEmpty())
        return 0;
    return show(bar.text, std::move(options));
}

void AppToast::dismiss()
{
    if (!_current)
        return;
    _current.reset();
    Q_EMIT currentChanged();
}

void AppToast::dismissIfCurrent(int id)
{
    if (id != 0 && _current && _current->id == id)
        dismiss();
}

} // namespace zn
