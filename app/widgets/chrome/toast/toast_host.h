#pragma once
#include "widgets/chrome/toast/toast_card.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace zn {

class AppToast;
class TimerSource;

// The toast presenter of one top-level window: owns the window's AppToast, times each new
// toast out after its duration and shows it as a frosted card at the bottom centre. Only
// the card takes pointer input, so the rest of the window stays usable under a toast.
// Attach it once per window; a second attach answers the existing host.
class ToastHost : public QObject {
    Q_OBJECT
public:
    // `timers` (tests step time with a ManualClock) must outlive the host; null = Qt timers.
    static ToastHost* attach(QWidget* window, TimerSource* timers = nullptr);
    static ToastHost* of(const QWidget* window);
    ~ToastHost() override;

    AppToast* toast() const { return _toast; }
    // The card of the toast on screen; null while none is shown.
    ToastCard* currentCard() const { return _card; }

    static constexpr int kFadeMs = 180;
    static constexpr int kMaxWidth = 460;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ToastHost(QWidget* window, TimerSource* timers);
    void onMessageChanged();
    void place();

    QWidget* _window;
    TimerSource* _timers;
    AppToast* _toast;
    QPointer<ToastCard> _card;
    int _lastHandledId = 0;
    int _timer = 0;
};

} // namespace zn
