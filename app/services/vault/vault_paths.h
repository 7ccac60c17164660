#pragma once
#include <QString>
#include <QStringList>
#include <optional>

namespace zn {

// The one key under which a vault folder is known across the program (recent list,
// per-vault settings, keychain entries, sync bindings, draft keys). Only for keys and
// comparisons, never for opening files.
//
// On Linux the canonical path is the absolute, lexically cleaned path with every
// symbolic link of its existing part resolved; letter case and backslashes are kept,
// because the file system tells them apart and two vaults must never share a key.
// Windows builds also turn backslashes into slashes and fold the case.
//
// All functions are synchronous and thread-safe; canonVaultPath touches the file system.
QString canonVaultPath(const QString& path);

// Empty when the text is empty or blank; otherwise canonVaultPath of the text as given.
QString canonVaultPathForKey(const QString& path);

// Written forms under which earlier versions may have stored keys for this path:
// the trimmed text, then its /private-prefixed or /private-stripped twin when there is one.
// Empty when the trimmed text is empty.
QStringList vaultPathSpellings(const QString& path);

enum class VaultEnteredKind { opened, reopened, switched };

// Whether entering newPath is a first open, the same vault again, or a switch.
VaultEnteredKind vaultEnteredKind(const std::optional<QString>& previousPath, const QString& newPath);

// The splash text while a vault loads, in the current interface language.
QString vaultSplashLoadingText(VaultEnteredKind kind);

} // namespace zn
