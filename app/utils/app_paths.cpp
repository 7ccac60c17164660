#include "utils/app_paths.h"

#include <QDir>
#include <QMutex>
#include <QStandardPaths>

namespace zn {
namespace {
QMutex g_pathsMutex;
QString g_root;

QString ensure(const QString& path)
{
    QDir().mkpath(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}
} // namespace

void AppPaths::setRootOverride(const QString& root)
{
    QMutexLocker lock(&g_pathsMutex);
    g_root = root;
}

QString AppPaths::applicationSupportDir()
{
    {
        QMutexLocker lock(&g_pathsMutex);
        if (!g_root.isEmpty())
            return ensure(g_root + QStringLiteral("/support"));
    }
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return ensure(base + QStringLiteral("/zindlenotes"));
}

QString AppPaths::stateDir()
{
    {
        QMutexLocker lock(&g_pathsMutex);
        if (!g_root.isEmpty())
            return ensure(g_root + QStringLiteral("/state"));
    }
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return ensure(base + QStringLiteral("/zindlenotes"));
}

} // namespace zn
