#pragma once
#include "utils/clock.h"
#include "utils/completion.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <optional>

namespace zn {

// Writes the editors' draft files. Requests for one path coalesce: the file is written
// debounceMs after the last request, never sooner than minGapMs after the previous write of
// that path, and a text equal to the last one written there is skipped. save() resumes once
// its bytes (or newer ones) are on disk, or throws NoteStoreError when the write failed.
// Destroying the store writes whatever still waits, so no draft is dropped. Whole files go
// through the atomic writer. The clock and timers must outlive the store. UI thread only.
class DraftStore {
public:
    DraftStore(Clock& clock, TimerSource& timers, qint64 debounceMs, qint64 minGapMs);
    ~DraftStore();
    DraftStore(const DraftStore&) = delete;
    DraftStore& operator=(const DraftStore&) = delete;

    QCoro::Task<void> save(QString path, QByteArray bytes);
    // Drops what waits for the path and forgets its last text; its waiters resume at once.
    void cancel(const QString& path);

private:
    struct PathState {
        std::optional<QByteArray> pending;
        std::optional<QByteArray> lastWritten;
        qint64 lastWriteAt = -1;
        int timer = 0;
        CompletionPtr done;
    };

    void schedule(const QString& path, qint64 delay);
    void fire(const QString& path);
    static bool writeOrFail(const QString& path, const QByteArray& bytes, const CompletionPtr& done);

    Clock& _clock;
    TimerSource& _timers;
    qint64 _debounceMs;
    qint64 _minGapMs;
    QHash<QString, PathState> _paths;
};

} // namespace zn
