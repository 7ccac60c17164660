#pragma once
// Shared pieces of the fuzz targets: the application object the readers expect, a way to
// run a coroutine to its end, and a check that aborts (so the fuzzer keeps the input).
#include <QByteArray>
#include <QString>
#include <QCoro/QCoroTask>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <type_traits>

namespace zn::fuzz {

// A QGuiApplication on the offscreen platform, with the XDG folders in a private
// temporary folder; made once, on first call.
void ensureApp();

inline QByteArray bytesOf(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Prints the message and aborts: a broken property of a reader.
[[noreturn]] void fail(const char* what, const QString& detail = {});
inline void check(bool ok, const char* what, const QString& detail = {})
{
    if (!ok)
        fail(what, detail);
}

namespace detail {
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

// Runs a coroutine to completion on the event loop; its exception reaches the caller.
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

} // namespace zn::fuzz
