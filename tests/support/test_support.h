#pragma once
#include <QCoro/QCoroTask>
#include <QString>
#include <QTemporaryDir>

namespace zn::test {

// Runs a coroutine to completion on the test's event loop.
template <typename T>
T runTask(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(std::move(task));
}

inline void runTask(QCoro::Task<void>&& task) { QCoro::waitFor(std::move(task)); }

// Fixtures checked into tests/data.
QString dataPath(const QString& relative);
// Where tests leave files worth looking at (screenshots): <build>/test-artifacts.
QString artifactPath(const QString& name);

} // namespace zn::test
