#pragma once
#include "core/app_exit_guard.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <vector>

namespace zn {

using FlushWait = std::function<QCoro::Task<void>()>;

// Counts nested background flushes: a second flush while one runs only deepens the count,
// and the completion hook runs once, when the last of them ends. UI thread only.
class BackgroundFlushCoordinator {
public:
    explicit BackgroundFlushCoordinator(std::function<QCoro::Task<void>()> onComplete = {});

    // Starts every wait at once and returns when all have ended. A failing wait is logged;
    // the others still run to their end.
    QCoro::Task<void> flush(std::vector<FlushWait> waits);
    int depth() const { return _depth; }

private:
    std::function<QCoro::Task<void>()> _onComplete;
    int _depth = 0;
};

// What the flush before quitting does, slot by slot; an empty slot is skipped.
struct ExitFlushHooks {
    std::function<void()> hideWindow;         // a failure is ignored
    std::function<void()> broadcastClosing;   // "main_window_closing" to the other windows
    std::function<void()> flushEditorDrafts;  // asks every mounted editor pane to finish
    FlushWait primaryJsonBarrier;             // pending note writes; a failure is reported
    FlushWait inkFlush;                       // pending ink blobs; a failure is reported
};

inline constexpr int kExitFlushTimeoutMs = 3000;
inline constexpr int kExitFlushLongerWaitMs = 15000;

// Hides the window, tells the other windows, then waits at most `timeoutMs` for the pending
// writes. Never throws: the outcome says saved, failed (with the error) or timed out, so the
// caller can ask the user instead of quitting as if all were saved.
QCoro::Task<FlushOutcome> flushBeforeExit(ExitFlushHooks hooks, int timeoutMs);

} // namespace zn
