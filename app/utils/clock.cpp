#include "utils/clock.h"

#include <QDateTime>
#include <QTimer>
#include <memory>
#include <unordered_map>

namespace zn {

namespace {

class SystemClock : public Clock {
public:
    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
};

class QtTimerSource : public TimerSource {
public:
    QtTimerSource() = default;
    QtTimerSource(const QtTimerSource&) = delete;
    QtTimerSource& operator=(const QtTimerSource&) = delete;
    // Timers still pending when the process ends (a service's reset delay) go with the source.
    ~QtTimerSource() override
    {
        for (const auto& [handle, timer] : _timers)
            delete timer;
    }
    int start(qint64 delayMs, std::function<void()> callback) override
    {
        const int handle = _next++;
        auto* timer = new QTimer();
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, timer, [this, handle, cb = std::move(callback)] {
            // Inside its own signal the timer can only be deleted later.
            if (auto it = _timers.find(handle); it != _timers.end()) {
                it->second->deleteLater();
                _timers.erase(it);
            }
            cb();
        });
        _timers.emplace(handle, timer);
        timer->start(int(std::max<qint64>(0, delayMs)));
        return handle;
    }
    void cancel(int handle) override
    {
        auto it = _timers.find(handle);
        if (it == _timers.end())
            return;
        // At once: a cancel during shutdown comes after the last event loop, where a later
        // deletion never happens.
        delete it->second;
        _timers.erase(it);
    }

private:
    int _next = 1;
    std::unordered_map<int, QTimer*> _timers;
};

} // namespace

Clock& Clock::system()
{
    static SystemClock clock;
    return clock;
}

TimerSource& TimerSource::qt()
{
    static QtTimerSource source;
    return source;
}

int ManualClock::start(qint64 delayMs, std::function<void()> callback)
{
    const int handle = _next++;
    _timers.emplace(handle, Timer{_now + std::max<qint64>(0, delayMs), std::move(callback)});
    return handle;
}

void ManualClock::cancel(int handle) { _timers.erase(handle); }

void ManualClock::advance(qint64 ms)
{
    const qint64 end = _now + ms;
    for (;;) {
        auto due = _timers.end();
        for (auto it = _timers.begin(); it != _timers.end(); ++it)
            if (it->second.due <= end && (due == _timers.end() || it->second.due < due->second.due))
                due = it;
        if (due == _timers.end())
            break;
        _now = std::max(_now, due->second.due);
        auto cb = std::move(due->second.callback);
        _timers.erase(due);
        cb();
    }
    _now = end;
}

} // namespace zn
