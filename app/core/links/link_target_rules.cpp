#include "core/links/link_target_rules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zn {

namespace {

LinkTarget localFileTarget(const QString& path)
{
    LinkTarget t;
    t.scheme = QStringLiteral("file");
    t.localPath = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    t.url = QUrl::fromLocalFile(t.localPath);
    const QFileInfo info(t.localPath);
    if (!info.exists())
        t.kind = LinkTarget::Kind::missingFile;
    else if (isLaunchableProgramFile(t.localPath))
        t.kind = LinkTarget::Kind::refusedProgram;
    else
        t.kind = LinkTarget::Kind::localFile;
    return t;
}

} // namespace

bool isLaunchableProgramFile(const QString& path)
{
    const QFileInfo info(path);
    // Symlinks are judged by what they point to: a link named photo.png to a script is a script.
    const QFileInfo target(info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath());
    for (const QFileInfo& f : {info, target}) {
        if (f.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0)
            return true;
    }
    if (target.isDir())
        return false;
    if (target.isExecutable())
        return true;
    QFile file(target.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(64);
    // The desktop sniffs content when the name says nothing: a launcher under another name
    // or a binary still starts a program.
    return head.startsWith("[Desktop Entry]") || head.startsWith("\x7f" "ELF") || head.startsWith("#!");
}

LinkTarget classifyLinkTarget(const QString& address)
{
    const QString text = address.trimmed();
    LinkTarget t;
    if (text.isEmpty())
        return t;
    if (text.startsWith(QLatin1Char('/')))
        return localFileTarget(text);
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return t;
    t.scheme = url.scheme().toLower();
    t.url = url;
    if (t.scheme == QLatin1String("http") || t.scheme == QLatin1String("https")) {
        t.kind = url.host().isEmpty() ? LinkTarget::Kind::invalid : LinkTarget::Kind::web;
        return t;
    }
    if (t.scheme == QLatin1String("mailto")) {
        t.kind = url.path().isEmpty() ? LinkTarget::Kind::invalid : LinkTarget::Kind::mail;
        return t;
    }
    if (t.scheme == QLatin1String("att") || t.scheme == QLatin1String("attachment")
        || (t.scheme == QLatin1String("kx") && url.host().toLower() == QLatin1String("asset"))) {
        t.kind = LinkTarget::Kind::attachment;
        return t;
    }
    if (t.scheme == QLatin1String("file")) {
        // Only files on this machine: a host other than localhost would reach a network share.
        const QString host = url.host().toLower();
        if (!host.isEmpty() && host != QLatin1String("localhost")) {
            t.kind = LinkTarget::Kind::refusedScheme;
            return t;
        }
        const QString path = url.toLocalFile();
        if (path.isEmpty() || !QDir::isAbsolutePath(path))
            return t;
        return localFileTarget(path);
    }
    t.kind = LinkTarget::Kind::refusedScheme;
    return t;
}

} // namespace zn
