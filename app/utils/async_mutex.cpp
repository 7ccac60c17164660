#include "utils/async_mutex.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace zn {

AsyncMutex::Guard& AsyncMutex::Guard::operator=(Guard&& other) noexcept
{
    if (this != &other) {
        release();
        _mutex = other._mutex;
        other._mutex = nullptr;
    }
    return *this;
}

void AsyncMutex::Guard::release()
{
    if (AsyncMutex* mutex = _mutex) {
        _mutex = nullptr;
        mutex->unlock();
    }
}

bool AsyncMutex::Acquire::await_suspend(std::coroutine_handle<> waiter)
{
    if (!_mutex->_locked) {
        _mutex->_locked = true;
        return false; // taken at once: go on without suspending
    }
    _mutex->_waiters.push_back(waiter);
    return true;
}

void AsyncMutex::unlock()
{
    if (_waiters.empty()) {
        _locked = false;
        if (_onIdle) {
            // The hook may destroy this mutex: run a copy and touch nothing afterwards.
            const std::function<void()> hook = _onIdle;
            hook();
        }
        return;
    }
    // The lock passes straight to the next waiter (it stays locked), so no one arriving
    // in between can overtake the queue.
    std::coroutine_handle<> next = _waiters.front();
    _waiters.pop_front();
    QObject* context = QCoreApplication::instance();
    if (!context) {
        next.resume();
        return;
    }
    QMetaObject::invokeMethod(context, [next] { next.resume(); }, Qt::QueuedConnection);
}

std::shared_ptr<AsyncMutex> KeyedAsyncMutex::entry(const QString& key)
{
    auto it = _table->find(key);
    if (it != _table->end())
        return it.value();
    auto mutex = std::make_shared<AsyncMutex>();
    // The hook holds the table weakly: a mutex kept alive by a guard after the map is gone
    // has no table left to leave.
    mutex->_onIdle = [table = std::weak_ptr<Table>(_table), key, self = mutex.get()] {
        auto t = table.lock();
        if (!t)
            return;
        auto found = t->find(key);
        if (found != t->end() && found.value().get() == self && self->isIdle())
            t->erase(found);
    };
    _table->insert(key, mutex);
    return mutex;
}

} // namespace zn
