#include "core/app_exit_guard.h"

#include "utils/log_categories.h"

#include <exception>

namespace zn {

AppExitGuard::AppExitGuard(Operations ops)
    : _ops(std::move(ops))
{
}

bool AppExitGuard::markFlushedAndAuthorized()
{
    _authorized = true;
    return true;
}

// True when the program may end: everything saved, or the user chose to quit anyway.
QCoro::Task<bool> AppExitGuard::flushUntilSettled()
{
    bool longerWait = false;
    for (;;) {
        FlushOutcome outcome;
        try {
            QCoro::Task<FlushOutcome> flushing = _ops.flush(longerWait);
            outcome = co_await flushing;
        } catch (const std::exception& e) {
            outcome = FlushOutcome{FlushOutcome::Kind::failed, QString::fromUtf8(e.what())};
        }
        if (outcome.ok())
            co_return true;
        QCoro::Task<UnsavedExitChoice> asking = _ops.askAfterFailedFlush(outcome);
        const UnsavedExitChoice choice = co_await asking;
        switch (choice) {
        case UnsavedExitChoice::quitAnyway:
            co_return true;
        case UnsavedExitChoice::stay:
            co_return false;
        case UnsavedExitChoice::wait:
            longerWait = true;
            break;
        case UnsavedExitChoice::retry:
            longerWait = false;
            break;
        }
    }
}

QCoro::Task<ExitDecision> AppExitGuard::onExitRequested()
{
    if (_authorized)
        co_return ExitDecision::exit;
    if (_inProgress)
        co_return ExitDecision::cancel;
    _inProgress = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{_inProgress};

    bool confirmed = true; // a failing dialog must not keep the program alive
    try {
        QCoro::Task<bool> confirming = _ops.confirm();
        confirmed = co_await confirming;
    } catch (const std::exception& e) {
        qCWarning(lcApp) << "exit confirmation failed; exiting:" << e.what();
        confirmed = true;
    } catch (...) {
        qCWarning(lcApp) << "exit confirmation failed; exiting";
        confirmed = true;
    }
    if (!confirmed)
        co_return ExitDecision::cancel;
    QCoro::Task<bool> settling = flushUntilSettled();
    const bool mayExit = co_await settling;
    if (!mayExit)
        co_return ExitDecision::cancel;
    _authorized = true;
    co_return ExitDecision::exit;
}

BackgroundFlushBridge& BackgroundFlushBridge::instance()
{
    static BackgroundFlushBridge bridge;
    return bridge;
}

QCoro::Task<void> BackgroundFlushBridge::notifyFlushComplete() { co_return; }

} // namespace zn
