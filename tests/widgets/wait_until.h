#pragma once
#include <QApplication>
#include <QElapsedTimer>

#include <functional>

namespace zn::test {

// Runs the event loop until done() or the timeout; answers done(). One definition for every
// widget test helper header, so that any two of them can share a unit.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 2000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace zn::test
