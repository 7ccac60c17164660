#pragma once
#include <QMutex>
#include <QString>
#include <QStringList>

namespace zn {

// The in-memory ring of recent error lines (at most 50), each scrubbed of paths,
// keys, tokens and e-mail addresses before it is stored. Thread-safe: the Qt message
// handler may call record() from any thread.
class DiagnosticLog {
public:
    static constexpr int kRingSize = 50;

    static DiagnosticLog& instance();

    void record(const QString& message);
    QStringList entries() const;
    void clear();

    // The redaction applied to every ring line.
    static QString redact(const QString& text);
    // Local time as ISO 8601 without zone, milliseconds (and microseconds when not zero).
    static QString timestamp();

private:
    mutable QMutex _mutex;
    QStringList _ring;
};

} // namespace zn
