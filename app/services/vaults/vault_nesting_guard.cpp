#include "services/vaults/vault_nesting_guard.h"

#include "l10n/s.h"
#include "services/vault/vault_paths.h"
#include "services/vaults/vault_folder_rules.h"

namespace zn {

namespace {

// Strictly below: /a/bc is not inside /a/b, and no folder is inside itself.
bool strictlyInside(const QString& child, const QString& parent)
{
    if (child == parent)
        return false;
    const QString prefix = parent.endsWith(QLatin1Char('/')) ? parent : parent + QLatin1Char('/');
    return child.startsWith(prefix);
}

} // namespace

std::optional<VaultNestingConflict> checkVaultNesting(const QStringList& registered, const QString& candidate)
{
    const QString trimmed = candidate.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QString c = canonVaultPath(trimmed);
    std::optional<VaultNestingConflict> contained;
    for (const QString& vault : registered) {
        const QString v = vault.trimmed();
        if (v.isEmpty())
            continue;
        const QString k = canonVaultPath(v);
        if (c == k)
            return VaultNestingConflict{VaultNestingIssue::sameAsVault, vault};
        if (strictlyInside(c, k))
            return VaultNestingConflict{VaultNestingIssue::insideVault, vault};
        if (!contained && strictlyInside(k, c))
            contained = VaultNestingConflict{VaultNestingIssue::containsVault, vault};
    }
    return contained;
}

std::optional<QString> vaultNestingError(const QString& input, const QStringList& registered)
{
    const auto conflict = checkVaultNesting(registered, expandTildePath(input));
    if (!conflict)
        return std::nullopt;
    if (conflict->issue == VaultNestingIssue::sameAsVault)
        return S::tr(QStringLiteral("This directory is already a vault"), QStringLiteral("该目录已经是一个笔记库"));
    const QString label = readVaultLabel(conflict->vaultPath);
    if (conflict->issue == VaultNestingIssue::insideVault)
        return S::tr(QStringLiteral("This directory is inside vault \"") + label + QStringLiteral("\". Cannot create a vault inside another vault"),
                     QStringLiteral("该目录位于笔记库「") + label + QStringLiteral("」内部，不能在库内创建新库"));
    return S::tr(QStringLiteral("This directory already contains vault \"") + label + QStringLiteral("\". Cannot create a vault here"),
                 QStringLiteral("该目录内已包含笔记库「") + label + QStringLiteral("」，不能在此创建新库"));
}

} // namespace zn
