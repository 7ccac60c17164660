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

AsyncMutex& KeyedAsyncMutex::forKey(const QString& key)
{
    auto it = _locks.find(key);
    if (it == _locks.end())
        it = _locks.insert(key, std::make_shared<AsyncMutex>());
    return *it.value();
}

} // namespace zn
