#include "services/vault/vault_file_ops.h"

#include "core/vault_error.h"
#include "utils/atomic_file.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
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

} // namespace

void VaultFileOps::writeDurably(const QString& path, const QByteArray& bytes)
{
    const QString error = writeFileDurably(path, bytes);
    if (!error.isEmpty())
        throw VaultError(VaultError::Kind::io, QStringLiteral("Cannot write ") + QFileInfo(path).fileName()
                                                   + QStringLiteral(": ") + error);
}

void VaultFileOps::copyDurably(const QString& src, const QString& dst)
{
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly))
        throw VaultError(VaultError::Kind::io,
                         QStringLiteral("Cannot read %1: %2").arg(QFileInfo(src).fileName(), in.errorString()));
    const QByteArray bytes = in.readAll();
    in.close();
    AtomicWriteOptions options;
    options.tmpPath = dst + QStringLiteral(".copy.tmp");
    options.createFolder = false;
    const QString error = writeFileAtomically(dst, bytes, options);
    if (!error.isEmpty())
        throw VaultError(VaultError::Kind::io, QStringLiteral("Cannot replace ") + QFileInfo(dst).fileName()
                                                   + QStringLiteral(": ") + error);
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
    syncFolder(dir);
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
