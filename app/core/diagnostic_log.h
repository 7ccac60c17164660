#pragma once
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <memory>
#include <optional>

namespace zn {

// Two diagnostic records, never sent anywhere:
// - the in-memory ring of recent error lines (at most 50, oldest first);
// - the optional per-vault storage log `<vault>/logs/storage.log`, rotated once to
//   `storage.log.1` when it grows past maxFileBytes.
// Every line, ring or file, is redacted first: paths, keys, tokens, e-mail addresses
// and the literal value of every secret registered with addSecretValue().
// Thread-safe: the Qt message handler may call record() from any thread. File appends
// run one after another on a private worker, in call order; callers never wait.
class DiagnosticLog {
public:
    static constexpr int kRingSize = 50;
    static constexpr qint64 maxFileBytes = 4194304; // 4 MiB

    DiagnosticLog();
    ~DiagnosticLog();
    static DiagnosticLog& instance();

    // Ring line "[time] message" (redacted); also appended to the file while it is on.
    void record(const QString& message);
    // One storage event line; only while the file log is on. Never enters the ring.
    void recordStorage(const QString& action, const QString& result,
                       const QString& noteId = {}, const QString& caller = {},
                       const QString& detail = {});

    // Forgets the previous file state, remembers the vault folder and opens the log when enabled.
    void initFileLog(const QString& vaultDir, bool enabled);
    void setFileLogEnabled(bool enabled);
    // Forgets the file, folder and switch. Appends already queued still finish.
    void disposeFileLog();
    bool fileLogEnabled() const;
    std::optional<QString> logFilePath() const;
    // Waits until every queued append has been written. For shutdown and tests.
    void waitForPendingWrites();

    QStringList entries() const;
    void clear();

    // Secrets the program holds (passwords, keys, tokens): their literal values are
    // masked in every line. Values are kept in memory only.
    static void addSecretValue(const QString& value);
    static void removeSecretValue(const QString& value);

    // The redaction applied to every line.
    static QString redact(const QString& text);
    // Local time as ISO 8601 without zone, milliseconds (and microseconds when not zero).
    static QString timestamp();

private:
    struct FileState;
    void appendToFile(const QString& line);
    bool openLogFile(); // needs _mutex held

    mutable QMutex _mutex;
    QStringList _ring;
    std::shared_ptr<FileState> _file;
    QString _vaultDir;
    bool _fileLogOn = false;
    QThreadPool _writer;
};

} // namespace zn
