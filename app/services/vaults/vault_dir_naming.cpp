#include "services/vaults/vault_dir_naming.h"

#include <QDir>
#include <QFileInfo>

namespace zn {

QString sanitizeVaultDisplayName(const QString& label)
{
    static const QString forbidden = QStringLiteral("\\/:*?<>|\"");
    QString out;
    for (const QChar ch : label) {
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F || forbidden.contains(ch))
            continue;
        out.append(ch);
    }
    out = out.trimmed().left(100);
    return out.isEmpty() ? QStringLiteral("Untitled") : out;
}

QCoro::Task<QString> renameVaultDirToLabel(QString folder, QString label, std::function<void(QString)> log,
                                           QString vaultId)
{
    const QFileInfo info(QDir::cleanPath(folder));
    if (info.fileName() != vaultId || label.trimmed().isEmpty())
        co_return folder;
    const QString name = sanitizeVaultDisplayName(label).trimmed();
    // The label comes from another device: it must never name the parent, the folder
    // itself, or a hidden folder.
    if (name == vaultId || name.startsWith(QLatin1Char('.'))) {
        if (log && name != vaultId)
            log(QStringLiteral("rename vault dir refused (unsafe label), keeping id name"));
        co_return folder;
    }
    const QDir parent = info.dir();
    QString chosen;
    for (int n = 1; n <= 49; ++n) {
        const QString candidate = n == 1 ? name : name + QStringLiteral(" (%1)").arg(n);
        if (!QFileInfo::exists(parent.filePath(candidate))) {
            chosen = candidate;
            break;
        }
    }
    if (chosen.isEmpty())
        co_return folder;
    const QString target = parent.filePath(chosen);
    if (!QDir().rename(info.filePath(), target)) {
        if (log)
            log(QStringLiteral("rename vault dir failed (keeping id name): cannot rename to ") + chosen);
        co_return folder;
    }
    if (log)
        log(QStringLiteral("vault dir renamed: ") + vaultId + QStringLiteral(" → ") + chosen);
    co_return target;
}

} // namespace zn
