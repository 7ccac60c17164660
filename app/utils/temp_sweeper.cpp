#include "utils/temp_sweeper.h"

#include "utils/log_categories.h"
#include "utils/private_temp_dir.h"

#include <QDebug>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zn {
namespace {

// Removes `name` inside the folder open as parentFd. Folders are entered through
// O_NOFOLLOW descriptors, so a link swapped in mid-way is never followed.
bool removeAt(int parentFd, const char* name)
{
    struct stat st {};
    if (::fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(parentFd, name, 0) == 0 || errno == ENOENT;
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    while (dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        ok = removeAt(fd, e->d_name) && ok;
    }
    ::closedir(dir); // closes fd
    return ok && (::unlinkat(parentFd, name, AT_REMOVEDIR) == 0 || errno == ENOENT);
}

bool removePath(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const int slash = native.lastIndexOf('/');
    const QByteArray parent = slash <= 0 ? QByteArray("/") : native.left(slash);
    const int parentFd = ::open(parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0)
        return false;
    const bool ok = removeAt(parentFd, native.mid(slash + 1).constData());
    ::close(parentFd);
    return ok;
}

void purge(const QString& tempDir, const QSet<QString>& keep)
{
    const QString target = tempDir + QLatin1Char('/') + QLatin1String(kExportFolderName);
    struct stat st {};
    if (::lstat(QFile::encodeName(target).constData(), &st) != 0)
        return; // nothing to sweep
    if (keep.isEmpty() || !S_ISDIR(st.st_mode)) {
        if (!removePath(target)) {
            const int err = errno;
            qCWarning(lcDiag).noquote() << "purge of" << kExportFolderName << "failed:" << std::strerror(err);
        }
        return;
    }
    const int fd = ::open(QFile::encodeName(target).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        const int err = errno;
        if (fd >= 0)
            ::close(fd);
        qCWarning(lcDiag).noquote() << "purge of" << kExportFolderName << "failed:" << std::strerror(err);
        return;
    }
    while (dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        const QString name = QFile::decodeName(e->d_name);
        if (keep.contains(target + QLatin1Char('/') + name))
            continue;
        if (!removeAt(::dirfd(dir), e->d_name))
            qCWarning(lcDiag) << "a transient export entry could not be removed; kept";
    }
    ::closedir(dir);
}

} // namespace

QString transientExportDir()
{
    const QString base = PrivateTempDir::path();
    return base.isEmpty() ? QString() : base + QLatin1Char('/') + QLatin1String(kExportFolderName);
}

QCoro::Task<void> purgeNamedDir(QString tempDir, QSet<QString> keep)
{
    QFuture<void> work = QtConcurrent::run([tempDir, keep] { purge(tempDir, keep); });
    co_await work;
}

QCoro::Task<void> sweepAllTransientArtifacts(QSet<QString> keep)
{
    const QString tempDir = PrivateTempDir::path();
    if (tempDir.isEmpty()) {
        qCWarning(lcDiag) << "temp folder sweep skipped: no private temp folder";
        co_return;
    }
    QCoro::Task<void> task = purgeNamedDir(tempDir, std::move(keep));
    co_await std::move(task);
}

} // namespace zn
