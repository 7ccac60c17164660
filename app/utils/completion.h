#pragma once
#include <coroutine>
#include <exception>
#include <memory>
#include <vector>

namespace zn {

// A one-shot event a coroutine can wait for (co_await c.wait()): waiters resume when complete() or fail() is
// called (a failure is rethrown in each waiter). Completing twice has no effect.
// Single-threaded: use on the event loop that owns it.
class Completion {
public:
    bool isDone() const { return _done; }
    void complete() { finish(nullptr); }
    void fail(std::exception_ptr error) { finish(std::move(error)); }

    // co_await completion.wait();
    auto wait() noexcept
    {
        struct Awaiter {
            Completion* c;
            bool await_ready() const noexcept { return c->_done; }
            void await_suspend(std::coroutine_handle<> h) { c->_waiters.push_back(h); }
            void await_resume() const
            {
                if (c->_error)
                    std::rethrow_exception(c->_error);
            }
        };
        return Awaiter{this};
    }

private:
    void finish(std::exception_ptr error)
    {
        if (_done)
            return;
        _done = true;
        _error = std::move(error);
        auto waiters = std::move(_waiters);
        for (auto h : waiters)
            h.resume();
    }

    bool _done = false;
    std::exception_ptr _error;
    std::vector<std::coroutine_handle<>> _waiters;
};

using CompletionPtr = std::shared_ptr<Completion>;

} // namespace zn
