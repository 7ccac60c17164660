#pragma once
#include "core/unlock_throttle_state.h"

#include <QHash>
#include <QString>
#include <QCoro/QCoroTask>

#include <functional>

namespace zn {

class Clock;

// Counts failed unlock attempts per key (a vault folder as a rule) across restarts and
// says how long the prompt must wait before it takes the next one: none up to four
// failures, 5 s from the fifth, 30 s from the tenth. It never refuses an attempt itself.
// Records live in one JSON file (owner-only, never read or written through a symlink);
// a damaged or unreadable file counts as no failures and is replaced at the next save.
// Keys are stored as SHA-256 of the canonicalised key text, so spellings of one folder
// share a record. UI thread only.
class UnlockThrottle {
public:
    using KeyCanonicaliser = std::function<QString(const QString&)>;
    struct Options {
        QString filePath;                 // empty: unlock_throttle.json in the application-support folder
        const Clock* clock = nullptr;     // null: the system clock
        KeyCanonicaliser canonicalKey;    // null: the text as given
    };

    explicit UnlockThrottle(Options options);

    QCoro::Task<ThrottleState> getState(QString key);
    QCoro::Task<ThrottleState> recordFail(QString key);
    QCoro::Task<void> recordSuccess(QString key);

    // The same, without a task, for callers that are not coroutines.
    ThrottleState stateNow(const QString& key);
    ThrottleState failNow(const QString& key);
    void successNow(const QString& key);

    QString filePath() const { return _file; }

private:
    struct Record {
        qint64 failCount = 0;
        qint64 lastFailMs = 0;
    };

    QString hashKey(const QString& key) const;
    ThrottleState buildState(const Record& record) const;
    qint64 now() const;
    void ensureLoaded();
    void save() const;

    QString _file;
    const Clock* _clock;
    KeyCanonicaliser _canonicalKey;
    QHash<QString, Record> _records;
    bool _loaded = false;
};

} // namespace zn
