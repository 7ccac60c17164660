#pragma once
#include <QHash>
#include <QString>

#include <coroutine>
#include <deque>
#include <functional>
#include <memory>

namespace zn {

// A mutual-exclusion lock for coroutines on one thread's event loop: a waiter suspends
// instead of blocking, and waiters get the lock in the order they asked for it.
// Not re-entrant. Handing the lock to the next waiter happens through the event loop,
// never inside the releasing call, so a release can not run a waiter's code in place.
// The mutex must outlive every guard and waiter. One thread only.
//
//     auto acquire = mutex.lock();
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
    friend class KeyedAsyncMutex;
    void unlock();
    bool isIdle() const { return !_locked && _waiters.empty(); }

    bool _locked = false;
    std::deque<std::coroutine_handle<>> _waiters;
    // Called as the last act of an unlock that leaves the mutex idle; may destroy it.
    std::function<void()> _onIdle;
};

// One AsyncMutex per key (a note id, a path), made on first use and dropped again when
// an unlock leaves it with neither holder nor waiter, so the map holds only keys in use.
// Two holders of the same key always share one lock. One thread only.
//
// lock(key) is the safe form: the awaitable and the guard keep their mutex alive, so a
// guard may outlive the map (a coroutine resuming after its owner is gone).
//
//     auto acquire = locks.lock(noteId);
//     KeyedAsyncMutex::Guard guard = co_await acquire;
//
// forKey(key) hands out the bare mutex for callers that lock it at once; the reference is
// only good until that lock is released again.
class KeyedAsyncMutex {
public:
    class Guard {
    public:
        Guard() = default;
        Guard(std::shared_ptr<AsyncMutex> mutex, AsyncMutex::Guard guard)
            : _mutex(std::move(mutex)), _guard(std::move(guard))
        {
        }
        Guard(Guard&&) noexcept = default;
        Guard& operator=(Guard&&) noexcept = default;
        // The lock goes first; the mutex itself dies with the last guard or waiter.
        ~Guard() { _guard.release(); }
        void release() { _guard.release(); }
        bool ownsLock() const { return _guard.ownsLock(); }

    private:
        std::shared_ptr<AsyncMutex> _mutex;
        AsyncMutex::Guard _guard;
    };

    class Acquire {
    public:
        explicit Acquire(std::shared_ptr<AsyncMutex> mutex) : _mutex(std::move(mutex)), _inner(_mutex.get()) {}
        bool await_ready() const noexcept { return false; }
        bool await_suspend(std::coroutine_handle<> waiter) { return _inner.await_suspend(waiter); }
        Guard await_resume() noexcept { return Guard(_mutex, _inner.await_resume()); }

    private:
        std::shared_ptr<AsyncMutex> _mutex;
        AsyncMutex::Acquire _inner;
    };

    KeyedAsyncMutex() = default;
    KeyedAsyncMutex(const KeyedAsyncMutex&) = delete;
    KeyedAsyncMutex& operator=(const KeyedAsyncMutex&) = delete;

    Acquire lock(const QString& key) { return Acquire(entry(key)); }
    AsyncMutex& forKey(const QString& key) { return *entry(key); }
    // Keys whose mutex is held, waited for, or was handed out and not locked yet.
    int size() const { return int(_table->size()); }

private:
    using Table = QHash<QString, std::shared_ptr<AsyncMutex>>;
    std::shared_ptr<AsyncMutex> entry(const QString& key);

    std::shared_ptr<Table> _table = std::make_shared<Table>();
};

} // namespace zn
