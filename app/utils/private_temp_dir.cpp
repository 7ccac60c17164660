#include "utils/private_temp_dir.h"

#include <QDir>
#include <QMutex>
#include <QStandardPaths>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

namespace zn {
namespace {
QMutex g_tempDirMutex;
QString g_base;
QString g_cached;

QString defaultBase()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime)) {
        struct stat st {};
        if (::lstat(QFile::encodeName(runtime).constData(), &st) == 0 && S_ISDIR(st.st_mode)
            && st.st_uid == ::geteuid())
            return runtime;
    }
    QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        cache = QDir::homePath() + QStringLiteral("/.cache");
    QDir().mkpath(cache);
    return cache;
}
} // namespace

bool PrivateTempDir::ensurePrivateFolder(const QString& dir)
{
    const QByteArray native = QFile::encodeName(dir);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) {
        if (::mkdir(native.constData(), 0700) != 0)
            return false;
        if (::lstat(native.constData(), &st) != 0)
            return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
}

void PrivateTempDir::setBaseOverride(const QString& base)
{
    QMutexLocker lock(&g_tempDirMutex);
    g_base = base;
    g_cached.clear();
}

QString PrivateTempDir::path()
{
    QMutexLocker lock(&g_tempDirMutex);
    if (!g_cached.isEmpty() && QFileInfo(g_cached).isDir())
        return g_cached;
    const QString base = g_base.isEmpty() ? defaultBase() : g_base;
    const QString dir = base + QStringLiteral("/zindlenotes-tmp");
    if (!ensurePrivateFolder(dir))
        return {};
    g_cached = dir;
    return dir;
}

QString PrivateTempDir::newFilePath(const QString& prefix, const QString& suffix)
{
    const QString dir = path();
    if (dir.isEmpty())
        return {};
    return dir + QLatin1Char('/') + prefix + QLatin1Char('-')
        + QUuid::createUuid().toString(QUuid::Id128) + suffix;
}

} // namespace zn
