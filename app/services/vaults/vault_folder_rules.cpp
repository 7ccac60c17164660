#include "services/vaults/vault_folder_rules.h"

#include "core/platform_utils.h"
#include "l10n/s.h"
#include "services/vaults/vault_nesting_guard.h"
#include "services/vaults/vault_registry.h"
#include "utils/log_categories.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace zn {

namespace {

QString parentOf(const QString& path)
{
    return QFileInfo(QDir::cleanPath(path)).dir().path();
}

// The first existing vault root among the ancestors, the file-system root excluded.
std::optional<QString> enclosingVault(const QString& path)
{
    QString current = QDir::cleanPath(path);
    for (;;) {
        const QString parent = parentOf(current);
        if (parent == current)
            return std::nullopt;
        const QString grand = parentOf(parent);
        if (grand == parent)
            return std::nullopt; // the root itself is never tested
        if (QFileInfo(parent).isDir() && isVaultRoot(parent))
            return parent;
        current = parent;
    }
}

QString quotedEn(const QString& label) { return QLatin1Char('"') + label + QLatin1Char('"'); }

} // namespace

QString expandTildePath(const QString& input)
{
    const QString t = input.trimmed();
    const bool tilde = t == QStringLiteral("~") || t.startsWith(QStringLiteral("~/")) || t.startsWith(QStringLiteral("~\\"));
    if (!tilde)
        return t;
    const std::optional<QString> home = userHomeDirOrNull();
    if (!home || home->isEmpty())
        return t;
    if (t.size() == 1)
        return *home;
    return QDir(*home).filePath(t.mid(2));
}

bool isVaultRoot(const QString& folder)
{
    const QDir d(folder);
    return QFileInfo(d.filePath(QStringLiteral("mk.json"))).isFile()
        || QFileInfo(d.filePath(QStringLiteral("notes"))).isDir()
        || QFileInfo(d.filePath(QStringLiteral(".sync/vault.label"))).isFile();
}

bool looksLikeVaultId(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^[a-f0-9]{64}$"));
    return re.match(text.trimmed()).hasMatch();
}

QString readVaultLabel(const QString& path)
{
    QFile f(QDir(path).filePath(QStringLiteral(".sync/vault.label")));
    if (f.exists() && f.open(QIODevice::ReadOnly)) {
        const QString label = QString::fromUtf8(f.readAll()).trimmed();
        if (!label.isEmpty() && !looksLikeVaultId(label))
            return label;
    }
    return QFileInfo(QDir::cleanPath(path)).fileName();
}

std::optional<QString> validateCreateVaultPath(const QString& input)
{
    const QString path = expandTildePath(input);
    if (path.isEmpty())
        return S::tr(QStringLiteral("Please enter storage directory"), QStringLiteral("请输入存储目录"));
    if (!QDir::isAbsolutePath(path))
        return S::tr(QStringLiteral("Enter a full path (starting with /). A relative path would put the vault somewhere you can't find"),
                     QStringLiteral("请填写完整路径（以 / 开头），相对路径会让笔记库落到你找不到的位置"));
    const QString parent = parentOf(path);
    if (!QFileInfo(parent).isDir())
        return S::tr(QStringLiteral("Parent folder does not exist: ") + parent + QStringLiteral(". Pick an existing location first"),
                     QStringLiteral("上级目录不存在：") + parent + QStringLiteral("。请先选择一个已存在的位置"));
    const QFileInfo info(path);
    if (info.isDir() && isVaultRoot(path))
        return S::tr(QStringLiteral("This directory is already a vault"), QStringLiteral("该目录已经是一个笔记库"));
    if (const auto outer = enclosingVault(path)) {
        const QString label = readVaultLabel(*outer);
        return S::tr(QStringLiteral("This directory is inside vault ") + quotedEn(label) + QStringLiteral(". Cannot create a vault inside another vault"),
                     QStringLiteral("该目录位于笔记库「") + label + QStringLiteral("」内部，不能在库内创建新库"));
    }
    if (!info.exists())
        return std::nullopt;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString entry = it.next();
        const QFileInfo e(entry);
        if (e.isSymLink() || !e.isDir())
            continue;
        if (isVaultRoot(entry)) {
            const QString label = readVaultLabel(entry);
            return S::tr(QStringLiteral("This directory already contains vault ") + quotedEn(label) + QStringLiteral(". Cannot create a vault here"),
                         QStringLiteral("该目录内已包含笔记库「") + label + QStringLiteral("」，不能在此创建新库"));
        }
    }
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> validateCreateVaultPathDeep(QString input, SettingsService* settings)
{
    if (auto plain = validateCreateVaultPath(input))
        co_return plain;
    QStringList registered;
    try {
        VaultRegistry registry(settings);
        auto list = registry.listRecent();
        registered = co_await list;
    } catch (const std::exception& e) {
        qCDebug(lcVault) << "[VaultNesting] registry unavailable, deep check skipped: " << e.what();
        co_return std::nullopt;
    }
    co_return vaultNestingError(input, registered);
}

std::optional<QString> validateOpenVaultPath(const QString& path)
{
    if (QFileInfo(path).isDir() && isVaultRoot(path))
        return std::nullopt;
    if (!path.isEmpty()) {
        if (const auto outer = enclosingVault(path)) {
            const QString label = readVaultLabel(*outer);
            return S::tr(QStringLiteral("This is not a vault root. You may want to open ") + quotedEn(label),
                         QStringLiteral("这不是库根目录。您可能想打开的是「") + label + QStringLiteral("」"));
        }
    }
    return S::tr(QStringLiteral("This directory is not a vault"), QStringLiteral("该目录不是笔记库"));
}

} // namespace zn
