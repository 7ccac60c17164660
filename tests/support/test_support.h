#pragma once
#include <QCoro/QCoroTask>
#include <QString>
#include <QTemporaryDir>
#include <exception>
#include <type_traits>

namespace zn::test {

namespace detail {
// QCoro::waitFor never leaves its loop when the task throws; catch inside and rethrow here.
template <typename T>
QCoro::Task<T> catching(QCoro::Task<T> task, std::exception_ptr* error)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            co_return;
        } else {
            T value = co_await task;
            co_return value;
        }
    } catch (...) {
        *error = std::current_exception();
    }
    if constexpr (!std::is_void_v<T>)
        co_return T{};
}
} // namespace detail

// Runs a coroutine to completion on the test's event loop; exceptions reach the caller.
template <typename T>
T runTask(QCoro::Task<T>&& task)
{
    std::exception_ptr error;
    auto wrapped = detail::catching<T>(std::move(task), &error);
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor(std::move(wrapped));
        if (error)
            std::rethrow_exception(error);
    } else {
        T value = QCoro::waitFor(std::move(wrapped));
        if (error)
            std::rethrow_exception(error);
        return value;
    }
}

// Fixtures checked into tests/data.
QString dataPath(const QString& relative);
// Where tests leave files worth looking at (screenshots): <build>/test-artifacts.
QString artifactPath(const QString& name);

} // namespace zn::test
