#pragma once
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace zn {

// How a flush before exit ended.
struct FlushOutcome {
    enum class Kind { saved, failed, timedOut } kind = Kind::saved;
    QString message; // what went wrong, for the user; empty when saved
    bool ok() const { return kind == Kind::saved; }
};

// The user's answer when the flush before exit did not save everything.
enum class UnsavedExitChoice { wait, retry, quitAnyway, stay };

enum class ExitDecision { exit, cancel };

// Decides how the main window answers a request to end the program: it ends only after
// the user confirmed and pending writes were flushed. A flush that fails or runs out of
// time never ends the program as if all were saved: the user is told and chooses to
// wait longer, retry, quit anyway or stay. A second request while one is handled is
// cancelled at once; after the window's own close path flushed, requests pass at once.
// UI thread only.
class AppExitGuard {
public:
    struct Operations {
        std::function<QCoro::Task<bool>()> confirm;                    // the quit dialog; may throw
        std::function<QCoro::Task<FlushOutcome>(bool longerWait)> flush; // never throws
        std::function<QCoro::Task<UnsavedExitChoice>(FlushOutcome)> askAfterFailedFlush;
    };

    explicit AppExitGuard(Operations ops);

    QCoro::Task<ExitDecision> onExitRequested();
    // After the window's own close path has flushed (and the user settled any failure).
    bool markFlushedAndAuthorized();
    bool authorized() const { return _authorized; }
    bool inProgress() const { return _inProgress; }

private:
    QCoro::Task<bool> flushUntilSettled();

    Operations _ops;
    bool _authorized = false;
    bool _inProgress = false;
};

// The hook the background flush calls when a flush has finished. Nothing to do on Linux.
class BackgroundFlushBridge {
public:
    static BackgroundFlushBridge& instance();
    QCoro::Task<void> notifyFlushComplete();
};

} // namespace zn
