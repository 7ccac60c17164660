#include "core/platform_utils.h"

#include "core/links/link_opener.h"

#include "utils/log_categories.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace zn {

std::optional<QString> userHomeDirOrNull()
{
    const QByteArray v = qgetenv("HOME");
    if (v.isNull())
        return std::nullopt;
    return QString::fromLocal8Bit(v);
}

QString resolveUserDocumentsDir(const FolderExists& exists, const EnvLookup& env)
{
    const QString base = env(QStringLiteral("HOME")).value_or(QDir::currentPath());
    const QString candidate = QDir(base).filePath(QStringLiteral("Documents"));
    return exists(candidate) ? candidate : base;
}

QString userDocumentsDir()
{
    const QString xdg = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!xdg.isEmpty() && QFileInfo(xdg).isDir())
        return xdg;
    return resolveUserDocumentsDir([](const QString& p) { return QFileInfo(p).isDir(); },
                                   [](const QString& name) -> std::optional<QString> {
                                       const QByteArray v = qgetenv(name.toLocal8Bit().constData());
                                       if (v.isNull())
                                           return std::nullopt;
                                       return QString::fromLocal8Bit(v);
                                   });
}

QString userDownloadsDir()
{
    const QString d = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return d.isEmpty() ? userDocumentsDir() : d;
}

bool isLaunchableUrl(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    return false;
}

QCoro::Task<void> safeLaunchUrl(QString text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!isLaunchableUrl(url)) {
        qCWarning(lcApp) << "refused to open an address with scheme" << url.scheme();
        co_return;
    }
    auto opening = LinkOpener::instance().open(url.toString());
    co_await opening; // the opener logs its own failures
}

QCoro::Task<void> openInFileExplorer(QString path)
{
    const QFileInfo info(path);
    if (!info.isDir())
        co_return;
    LinkOpener::instance().openFolder(info.absoluteFilePath());
    co_return;
}

} // namespace zn
