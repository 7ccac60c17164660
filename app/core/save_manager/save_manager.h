#pragma once
#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace zn {

class Clock;
class Completion;
class TimerSource;

struct SaveManagerOptions {
    qint64 debounceMs = 800;
    qint64 minGapMs = 2000;
    std::function<void(const QString& path, const QString& content)> afterWrite;
    Clock* clock = nullptr;        // null: the system clock
    TimerSource* timers = nullptr; // null: Qt timers
    qint64 retryBaseMs = 250;      // first back-off after a failed write, doubled each time
    qint64 retryMaxMs = 30000;
    int failuresBeforeSignal = 3;
    // Writes the bytes; an error text, empty on success. Null: writeAtomic on a worker.
    std::function<QString(const QString& path, const QByteArray& bytes)> writer;
};

// A write that failed; what() is the file system's reason.
class SaveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Turns a stream of "this path now holds this text" into few, safe writes: per path it
// waits until the content has been quiet for the debounce, skips content equal to what it
// last wrote, keeps unforced writes of one path at least minGap apart and replaces the file
// atomically. One write loop serialises the writes in queue order. A write that keeps
// failing is retried with an exponential back-off (never in a tight loop); after a few
// failures in a row writeFailed() tells the owner. flushAll() has a deadline and answers
// the paths it could not write. UI thread only.
class SaveManager : public QObject {
    Q_OBJECT
public:
    using Options = SaveManagerOptions;

    explicit SaveManager(Options options = {}, QObject* parent = nullptr);
    ~SaveManager() override;

    // Answers at the first write of the path that completes after the request: true when it
    // wrote, false when the content was unchanged; throws SaveError when the write failed.
    QCoro::Task<bool> save(QString path, QString content, bool force = false);
    // save() forced, then flushAll(); answers the request's result.
    QCoro::Task<bool> saveNow(QString path, QString content);
    // Forces and queues every pending path; completes when nothing is pending or the
    // deadline has passed, and answers the paths still not written.
    QCoro::Task<QStringList> flushAll(qint64 deadlineMs = 3000);
    // Forgets everything pending; their requests fail with SaveError (nothing was written).
    void dispose();

    bool isIdle() const { return _pending.isEmpty() && !_pumping; }
    int failureCount(const QString& path) const { return _failures.value(path); }

    // Atomic replacement through a ".__tmp__<µs>" sibling; purges such siblings older than
    // six hours. An error text, empty on success.
    static QString writeAtomic(const QString& path, const QByteArray& bytes, qint64 nowMs);
    // SHA-256 of the UTF-8 bytes, 64 lower-case hex digits.
    static QString hash(const QString& text);

    static constexpr qint64 kStaleTempMs = 6LL * 3600 * 1000;

Q_SIGNALS:
    // The path failed this many times in a row (from failuresBeforeSignal on, every time).
    void writeFailed(const QString& path, const QString& error, int failures);

private:
    struct Waiter {
        std::shared_ptr<Completion> done;
        bool result = false;
        QString error;
    };
    struct Pending {
        std::optional<QString> content;
        bool force = false;
        bool queued = false;
        int debounce = 0;
        int retry = 0;
        std::vector<std::shared_ptr<Waiter>> waiters;
    };

    void enqueue(const QString& path);
    QCoro::Task<void> pump();
    QCoro::Task<void> sleep(qint64 ms);
    QCoro::Task<QString> write(QString path, QByteArray bytes);
    static void answer(std::vector<std::shared_ptr<Waiter>> waiters, bool result, const QString& error);
    qint64 nowMs() const;

    Options _options;
    Clock* _clock;
    TimerSource* _timers;
    QHash<QString, Pending> _pending;
    QStringList _order; // insertion order of _pending
    std::deque<QString> _queue;
    QHash<QString, QString> _lastHash;
    QHash<QString, qint64> _lastWrite;
    QHash<QString, int> _failures;
    bool _pumping = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace zn
