#pragma once
#include <QHash>
#include <QString>

#include <coroutine>
#include <deque>
#include <memory>

namespace zn {

// A mutual-exclusion lock for coroutines on one thread's event loop: a waiter suspends
// instead of blocking, and waiters get the lock in the order they asked for it.
// Not re-entrant. Handing the lock to the next waiter happens through the event loop,
// never inside the releasing call, so a release can not run a waiter's code in place.
// The mutex must outlive every guard and waiter. One thread only.
//
//     auto acquire = mutex.lock();        // a named awaitable (GCC 12, see utils/worker.h)
//     AsyncMutex::Guard guard = co_await acquire;
class AsyncMutex {
public:
    class Guard {
    public:
        Guard() = default;
        explicit Guard(AsyncMutex* mutex) : _mutex(mutex) {}
        Guard(Guard&& other) noexcept : _mutex(other._mutex) { other._mutex = nullptr; }
        Guard& operator=(Guard&& other) noexcept;
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard() { release(); }
        void release();
        bool ownsLock() const { return _mutex != nullptr; }

    private:
        AsyncMutex* _mutex = nullptr;
    };

    class Acquire {
    public:
        explicit Acquire(AsyncMutex* mutex) : _mutex(mutex) {}
        bool await_ready() const noexcept { return false; }
        bool await_suspend(std::coroutine_handle<> waiter);
        Guard await_resume() noexcept { return Guard(_mutex); }

    private:
        AsyncMutex* _mutex;
    };

    AsyncMutex() = default;
    AsyncMutex(const AsyncMutex&) = delete;
    AsyncMutex& operator=(const AsyncMutex&) = delete;

    Acquire lock() { return Acquire(this); }
    bool isLocked() const { return _locked; }
    int waiterCount() const { return int(_waiters.size()); }

private:
    void unlock();

    bool _locked = false;
    std::deque<std::coroutine_handle<>> _waiters;
};

// One AsyncMutex per key (a note id, a path), made on first use and kept for the life
// of the map, so two holders of the same key always share one lock. One thread only.
class KeyedAsyncMutex {
public:
    AsyncMutex& forKey(const QString& key);
    int size() const { return int(_locks.size()); }

private:
    QHash<QString, std::shared_ptr<AsyncMutex>> _locks;
};

} // namespace zn
