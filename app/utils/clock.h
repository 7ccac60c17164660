#pragma once
#include <QtGlobal>
#include <functional>
#include <map>

namespace zn {

// Wall-clock time in milliseconds since the epoch. Services that debounce, retry or keep
// things for a while take a Clock and a TimerSource so that tests can step time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual qint64 nowMs() const = 0;
    static Clock& system();
};

// One-shot timers on the caller's event loop. Handles are never reused.
class TimerSource {
public:
    virtual ~TimerSource() = default;
    virtual int start(qint64 delayMs, std::function<void()> callback) = 0;
    virtual void cancel(int handle) = 0;
    static TimerSource& qt(); // QTimer-based, UI thread
};

// A clock and timer source that only move when told to: advance() fires every timer that
// falls due, in due order (ties in start order), with the clock set to each timer's time.
class ManualClock : public Clock, public TimerSource {
public:
    explicit ManualClock(qint64 startMs = 1'700'000'000'000LL) : _now(startMs) {}
    qint64 nowMs() const override { return _now; }
    int start(qint64 delayMs, std::function<void()> callback) override;
    void cancel(int handle) override;
    void advance(qint64 ms);
    int pendingTimers() const { return int(_timers.size()); }

private:
    struct Timer {
        qint64 due;
        std::function<void()> callback;
    };
    qint64 _now;
    int _next = 1;
    std::map<int, Timer> _timers;
};

} // namespace zn
