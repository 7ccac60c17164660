#pragma once
#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

namespace zn {

// Runs a function of plain values on the global thread pool and awaits it without
// blocking the caller's event loop. An exception thrown by the function is carried
// back and rethrown in the awaiting coroutine (QtConcurrent alone would swallow it).
//
// GCC 12 destroys the captures of a lambda twice when the lambda is a temporary inside a
// co_await expression (a double free). So the task is made in a statement of its own and
// the named task awaited: `auto t = runOnWorker([x] { ... }); co_await t;`. scripts/tidy
// refuses a lambda inside a co_await expression.
template <typename F>
QCoro::Task<std::invoke_result_t<F>> runOnWorker(F fn)
{
    using R = std::invoke_result_t<F>;
    if constexpr (std::is_void_v<R>) {
        QFuture<std::exception_ptr> future = QtConcurrent::run([fn = std::move(fn)]() -> std::exception_ptr {
            try {
                fn();
                return nullptr;
            } catch (...) {
                return std::current_exception();
            }
        });
        std::exception_ptr error = co_await future;
        if (error)
            std::rethrow_exception(error);
    } else {
        struct Outcome {
            std::optional<R> value;
            std::exception_ptr error;
        };
        QFuture<Outcome> future = QtConcurrent::run([fn = std::move(fn)]() -> Outcome {
            try {
                return Outcome{fn(), nullptr};
            } catch (...) {
                return Outcome{std::nullopt, std::current_exception()};
            }
        });
        Outcome outcome = co_await future;
        if (outcome.error)
            std::rethrow_exception(outcome.error);
        co_return std::move(*outcome.value);
    }
}

} // namespace zn
