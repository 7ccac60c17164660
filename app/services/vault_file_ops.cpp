#include "services/vault_file_ops.h"

#include "services/vault_error.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zn {
namespace {

VaultError ioError(const QString& what, const QString& path, int err)
{
    return VaultError(VaultError::Kind::io,
                      what + QFileInfo(path).fileName() + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err)));
}

void writeAllFd(int fd, const char* data, qsizetype size, const QString& path)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            throw ioError(QStringLiteral("Cannot write "), path, err);
        }
        data += n;
        size -= n;
    }
}

} // namespace

void VaultFileOps::writeDurably(const QString& path, const QByteArray& bytes)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw ioError(QStringLiteral("Cannot write "), path, errno);
    writeAllFd(fd, bytes.constData(), bytes.size(), path);
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        throw ioError(QStringLiteral("Cannot flush "), path, err);
    }
    ::close(fd);
}

void VaultFileOps::copyDurably(const QString& src, const QString& dst)
{
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly))
        throw VaultError(VaultError::Kind::io,
                         QStringLiteral("Cannot read %1: %2").arg(QFileInfo(src).fileName(), in.errorString()));
    const QByteArray bytes = in.readAll();
    in.close();
    const QString tmp = dst + QStringLiteral(".copy.tmp");
    writeDurably(tmp, bytes);
    if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(dst).constData()) != 0) {
        const int err = errno;
        QFile::remove(tmp);
        throw ioError(QStringLiteral("Cannot replace "), dst, err);
    }
    syncDir(QFileInfo(dst).absolutePath());
}

void VaultFileOps::linkOrCopy(const QString& src, const QString& dst)
{
    ::unlink(QFile::encodeName(dst).constData());
    if (::link(QFile::encodeName(src).constData(), QFile::encodeName(dst).constData()) == 0)
        return;
    copyDurably(src, dst);
}

void VaultFileOps::syncDir(const QString& dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool VaultFileOps::existsOrThrow(const QString& path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0)
        return true;
    if (errno == ENOENT || errno == ENOTDIR)
        return false;
    throw ioError(QStringLiteral("Cannot check existence of file "), path, errno);
}

void VaultFileOps::setModifiedMs(const QString& path, qint64 ms)
{
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(ms / 1000);
    times[1].tv_nsec = long((ms % 1000) * 1000000);
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

} // namespace zn
