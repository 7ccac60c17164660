#include "config/startup_error_log.h"

#include "core/diagnostic_log.h"
#include "utils/app_paths.h"
#include "utils/log_categories.h"

#include <QFile>
#include <QMutex>

#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zn {
namespace {
QMutex g_mutex;

bool appendAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}
} // namespace

QString StartupErrorLog::filePath()
{
    return AppPaths::stateDir() + QStringLiteral("/ZindleNotes_startup_error.log");
}

void StartupErrorLog::record(const QString& error, const QString& stackTrace)
{
    try {
        QMutexLocker lock(&g_mutex);
        const QString path = filePath();
        const QByteArray native = QFile::encodeName(path);
        const QByteArray entry = (QStringLiteral("=== ") + DiagnosticLog::timestamp() + QStringLiteral(" ===\n")
                                  + DiagnosticLog::redact(error) + QLatin1Char('\n')
                                  + DiagnosticLog::redact(stackTrace) + QStringLiteral("\n\n"))
                                     .toUtf8();

        // Trim first when the cap would be passed: keep the newer half.
        QFile existing(path);
        if (existing.exists() && existing.size() + entry.size() > kMaxBytes && existing.open(QIODevice::ReadOnly)) {
            QByteArray all = existing.readAll();
            existing.close();
            QByteArray tail = all.right(kMaxBytes / 2);
            const int cut = tail.indexOf("=== ");
            if (cut > 0)
                tail = tail.mid(cut);
            const int fd = ::open(native.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd >= 0) {
                appendAll(fd, tail);
                ::close(fd);
            }
        }
        const int fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return;
        ::fchmod(fd, 0600);
        appendAll(fd, entry);
        ::fsync(fd);
        ::close(fd);
    } catch (const std::exception& e) {
        // Nothing may escape from the last-resort log; a warning is all that is left.
        qCWarning(lcApp) << "start-up error log not written:" << e.what();
    } catch (...) {
        qCWarning(lcApp) << "start-up error log not written: unknown error";
    }
}

} // namespace zn
