#include "utils/atomic_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zn {
namespace {

QString sysError(const char* what)
{
    return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

bool writeAll(int fd, QByteArrayView data)
{
    const char* p = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// Opens (creating or truncating) without following a symlink, writes, fsyncs, closes.
QString writeAndSync(const QByteArray& nativePath, QByteArrayView bytes, int mode)
{
    const int fd = ::open(nativePath.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0)
        return sysError("cannot open file for writing");
    QString error;
    if (::fchmod(fd, mode) != 0)
        error = sysError("cannot set file mode");
    else if (!writeAll(fd, bytes))
        error = sysError("cannot write file");
    else if (::fsync(fd) != 0)
        error = sysError("cannot flush file to disk");
    if (::close(fd) != 0 && error.isEmpty())
        error = sysError("cannot close file");
    return error;
}

} // namespace

QString writeFileDurably(const QString& path, QByteArrayView bytes, int mode)
{
    return writeAndSync(QFile::encodeName(path), bytes, mode);
}

QString writeFileAtomically(const QString& path, QByteArrayView bytes, const AtomicWriteOptions& options)
{
    const QFileInfo target(path);
    if (options.createFolder && !QDir().mkpath(target.absolutePath()))
        return QStringLiteral("cannot create folder");
    const QString tmp = !options.tmpPath.isEmpty()
        ? options.tmpPath
        : path + QLatin1Char('.') + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-')
            + QString::number(QRandomGenerator::system()->generate(), 36) + QStringLiteral(".tmp");
    const QByteArray tmpName = QFile::encodeName(tmp);
    ::unlink(tmpName.constData());
    QString error = writeAndSync(tmpName, bytes, options.mode);
    if (error.isEmpty() && std::rename(tmpName.constData(), QFile::encodeName(path).constData()) != 0)
        error = sysError("cannot replace file");
    if (!error.isEmpty()) {
        ::unlink(tmpName.constData());
        return error;
    }
    syncFolder(target.absolutePath());
    return {};
}

void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace zn
