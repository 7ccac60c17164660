#pragma once
#include <QString>
#include <QStringList>

#include <optional>

namespace zn {

enum class VaultNestingIssue { sameAsVault, insideVault, containsVault };

// A clash of a candidate folder with a registered vault; the path is as the caller gave it.
struct VaultNestingConflict {
    VaultNestingIssue issue = VaultNestingIssue::sameAsVault;
    QString vaultPath;
    bool operator==(const VaultNestingConflict&) const = default;
};

// Same or inside wins at once; otherwise the first registered vault inside the candidate.
// Compared through canonVaultPath, so other spellings and links of one folder match.
std::optional<VaultNestingConflict> checkVaultNesting(const QStringList& registered, const QString& candidate);
// The conflict for the typed path (tilde expanded) as the user's message.
std::optional<QString> vaultNestingError(const QString& input, const QStringList& registered);

} // namespace zn
