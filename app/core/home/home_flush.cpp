#include "core/home/home_flush.h"

#include "utils/log_categories.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <exception>
#include <memory>
#include <optional>

namespace zn {
namespace {

QString describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// Awaits one wait and keeps its first failure.
QCoro::Task<void> awaitCatching(QCoro::Task<void> task, std::shared_ptr<std::optional<QString>> firstError)
{
    try {
        co_await task;
    } catch (...) {
        if (!*firstError)
            *firstError = describe(std::current_exception());
    }
}

struct RaceState {
    bool done = false;
    std::optional<QString> error;
    std::unique_ptr<QTimer> wake = std::make_unique<QTimer>();
};

// Runs the writes and wakes the waiter when they end, even if it gave up waiting.
QCoro::Task<void> runWrites(ExitFlushHooks hooks, std::shared_ptr<RaceState> state)
{
    auto firstError = std::make_shared<std::optional<QString>>();
    std::vector<QCoro::Task<void>> running;
    for (const FlushWait& wait : {hooks.primaryJsonBarrier, hooks.inkFlush}) {
        if (!wait)
            continue;
        try {
            running.push_back(awaitCatching(wait(), firstError));
        } catch (...) {
            if (!*firstError)
                *firstError = describe(std::current_exception());
        }
    }
    for (auto& task : running)
        co_await task;
    state->done = true;
    state->error = *firstError;
    state->wake->start(0);
}

} // namespace

BackgroundFlushCoordinator::BackgroundFlushCoordinator(std::function<QCoro::Task<void>()> onComplete)
    : _onComplete(std::move(onComplete))
{
}

QCoro::Task<void> BackgroundFlushCoordinator::flush(std::vector<FlushWait> waits)
{
    ++_depth;
    auto firstError = std::make_shared<std::optional<QString>>();
    std::vector<QCoro::Task<void>> running;
    for (const FlushWait& wait : waits) {
        if (!wait)
            continue;
        try {
            running.push_back(awaitCatching(wait(), firstError));
        } catch (...) {
            if (!*firstError)
                *firstError = describe(std::current_exception());
        }
    }
    for (auto& task : running)
        co_await task;
    if (*firstError)
        qCWarning(lcApp) << "[lifecycle] background flush error:" << **firstError;
    _depth = std::max(0, _depth - 1);
    if (_depth == 0 && _onComplete) {
        QCoro::Task<void> completing = _onComplete();
        co_await completing;
    }
}

QCoro::Task<FlushOutcome> flushBeforeExit(ExitFlushHooks hooks, int timeoutMs)
{
    try {
        if (hooks.hideWindow)
            hooks.hideWindow();
    } catch (const std::exception& e) {
        qCDebug(lcApp) << "hiding the window before exit failed:" << e.what();
    }
    auto state = std::make_shared<RaceState>();
    try {
        if (hooks.broadcastClosing)
            hooks.broadcastClosing();
        if (hooks.flushEditorDrafts)
            hooks.flushEditorDrafts();
    } catch (const std::exception& e) {
        qCWarning(lcApp) << "[AppExit] flush failed:" << e.what();
        co_return FlushOutcome{FlushOutcome::Kind::failed, QString::fromUtf8(e.what())};
    }
    state->wake->setSingleShot(true);
    state->wake->start(timeoutMs);
    QCoro::Task<void> writes = runWrites(std::move(hooks), state); // runs on if the wait gives up
    if (!state->done) {
        QTimer& wake = *state->wake;
        co_await wake;
    }
    if (!state->done) {
        qCWarning(lcApp) << "[AppExit] flush failed: timed out after" << timeoutMs << "ms";
        co_return FlushOutcome{FlushOutcome::Kind::timedOut, {}};
    }
    if (state->error) {
        qCWarning(lcApp) << "[AppExit] flush failed:" << *state->error;
        co_return FlushOutcome{FlushOutcome::Kind::failed, *state->error};
    }
    co_return FlushOutcome{};
}

} // namespace zn
