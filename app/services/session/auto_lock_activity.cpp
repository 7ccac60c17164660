#include "services/session/auto_lock_activity.h"

#include "utils/clock.h"

namespace zn {

AutoLockActivity::AutoLockActivity(const Clock* clock)
    : _clock(clock ? clock : &Clock::system()), _lastActivityMs(_clock->nowMs())
{
}

AutoLockActivity& AutoLockActivity::instance()
{
    static AutoLockActivity activity;
    return activity;
}

void AutoLockActivity::feed()
{
    // Only forward: a clock set back never makes the user look busier than they were.
    _lastActivityMs = std::max(_lastActivityMs, _clock->nowMs());
}

qint64 AutoLockActivity::idleMs() const
{
    return std::max<qint64>(0, _clock->nowMs() - _lastActivityMs);
}

int AutoLockActivity::acquire(const QString& name)
{
    const int token = _nextToken++;
    _holds.emplace(token, name);
    return token;
}

void AutoLockActivity::release(int token, bool feedAfter)
{
    if (_holds.erase(token) == 0)
        return;
    if (feedAfter)
        feed();
}

QStringList AutoLockActivity::holdNames() const
{
    QStringList names;
    for (const auto& [token, name] : _holds)
        names.append(name);
    return names;
}

bool autoLockShouldFire(bool held, bool vaultOpen, std::chrono::milliseconds idle, qint64 minutes)
{
    if (minutes <= 0 || !vaultOpen || held)
        return false;
    return std::chrono::duration_cast<std::chrono::minutes>(idle).count() >= minutes;
}

} // namespace zn
