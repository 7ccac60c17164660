#pragma once
#include <QString>

namespace zn {

// Appends uncaught errors to "ZindleNotes_startup_error.log" in the XDG state folder:
// redacted, mode 0600, and capped so a crash loop cannot fill the disk
// (past the cap the older half is dropped). Never throws; failures are swallowed.
class StartupErrorLog {
public:
    static constexpr qint64 kMaxBytes = 256 * 1024;
    static QString filePath();
    static void record(const QString& error, const QString& stackTrace);
};

} // namespace zn
