#include "services/vault/vault_paths.h"

#include "l10n/s.h"

#include <QDir>
#include <QFileInfo>

namespace zn {
namespace {

QString absoluteForm(const QString& path)
{
    const QString abs = QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path);
    return QDir::cleanPath(abs);
}

QString fold(const QString& path)
{
    QString out = QDir::cleanPath(path);
#ifdef Q_OS_WIN
    out.replace(QLatin1Char('\\'), QLatin1Char('/'));
    out = out.toLower();
#endif
    return out;
}

} // namespace

QString canonVaultPath(const QString& path)
{
    const QString absolute = absoluteForm(path);
    QString probe = absolute;
    QStringList missing; // innermost first
    for (;;) {
        const QString resolved = QFileInfo(probe).canonicalFilePath();
        if (!resolved.isEmpty()) {
            QString out = resolved;
            for (auto it = missing.crbegin(); it != missing.crend(); ++it)
                out += QLatin1Char('/') + *it;
            return fold(out);
        }
        const QFileInfo info(probe);
        const QString parent = QDir::cleanPath(info.path());
        if (parent == probe || info.fileName().isEmpty())
            return fold(absolute);
        missing.append(info.fileName());
        probe = parent;
    }
}

QString canonVaultPathForKey(const QString& path)
{
    if (path.trimmed().isEmpty())
        return {};
    return canonVaultPath(path);
}

QStringList vaultPathSpellings(const QString& path)
{
    const QString t = path.trimmed();
    if (t.isEmpty())
        return {};
    QStringList out{t};
    if (t.startsWith(QLatin1String("/private/")))
        out << t.mid(8);
    else if (t.startsWith(QLatin1String("/var/")) || t.startsWith(QLatin1String("/tmp/"))
             || t.startsWith(QLatin1String("/etc/")))
        out << QStringLiteral("/private") + t;
    return out;
}

VaultEnteredKind vaultEnteredKind(const std::optional<QString>& previousPath, const QString& newPath)
{
    if (!previousPath || previousPath->trimmed().isEmpty())
        return VaultEnteredKind::opened;
    if (canonVaultPath(previousPath->trimmed()) == canonVaultPath(newPath))
        return VaultEnteredKind::reopened;
    return VaultEnteredKind::switched;
}

QString vaultSplashLoadingText(VaultEnteredKind kind)
{
    if (kind == VaultEnteredKind::switched)
        return S::tr(QStringLiteral("Switching vault\u2026"), QStringLiteral("正在切换笔记库\u2026"));
    return S::tr(QStringLiteral("Opening vault\u2026"), QStringLiteral("正在打开笔记库\u2026"));
}

} // namespace zn
