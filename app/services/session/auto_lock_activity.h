#pragma once
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <map>

namespace zn {

class Clock;

// The clock of the last user activity, and the named long-running jobs (backup, export,
// import) that hold the vault auto-lock off while they run. A hold token is unique and is
// released on its own, so two holds may share a name. UI thread only.
class AutoLockActivity {
public:
    explicit AutoLockActivity(const Clock* clock = nullptr); // null: the system clock
    static AutoLockActivity& instance();

    void feed();
    qint64 lastActivityMs() const { return _lastActivityMs; }
    qint64 idleMs() const;

    int acquire(const QString& name);
    // A token that is not held is ignored.
    void release(int token, bool feedAfter = false);
    bool isHeld() const { return !_holds.empty(); }
    QStringList holdNames() const;

    // Runs the action as a held activity; the hold goes before any error propagates.
    template <typename T>
    QCoro::Task<T> guard(QString name, std::function<QCoro::Task<T>()> action, bool feedOnDone = false)
    {
        const int token = acquire(name);
        try {
            auto task = action();
            if constexpr (std::is_void_v<T>) {
                co_await task;
                release(token, feedOnDone);
                co_return;
            } else {
                T value = co_await task;
                release(token, feedOnDone);
                co_return value;
            }
        } catch (...) {
            release(token, feedOnDone);
            throw;
        }
    }

private:
    const Clock* _clock;
    qint64 _lastActivityMs;
    int _nextToken = 1;
    std::map<int, QString> _holds; // tokens grow, so this is the order holds were taken
};

// The auto-lock rule: on, a vault open, nothing holding it off, and at least `minutes`
// whole minutes of idle time.
bool autoLockShouldFire(bool held, bool vaultOpen, std::chrono::milliseconds idle, qint64 minutes);

} // namespace zn
