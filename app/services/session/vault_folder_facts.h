#pragma once
#include <QString>

#include <optional>

namespace zn {

// What the session reads from a vault folder without opening it. Synchronous, never
// throws; links inside the folder are not followed.
namespace vault_folder {

QString labelPath(const QString& vaultPath);            // <vault>/.sync/vault.label
// The trimmed label text, else the folder's last path component.
QString readLabel(const QString& vaultPath);
// Writes `text` as the label when the folder has none (or a blank one). Failures ignored.
void ensureLabel(const QString& vaultPath, const QString& text);
// The sync id, else the key-guard id, else the SHA-256 of mk.json's text, else empty.
QString fingerprintOf(const QString& vaultPath);
// True when the folder is not yet a vault: missing, or empty apart from one empty folder.
bool isBrandNew(const QString& vaultPath);
// The trimmed "hint" of mk.json; none when blank or unreadable.
std::optional<QString> passwordHint(const QString& vaultPath);
// mk.json holds a non-null "recovery" entry.
bool hasRecoveryKey(const QString& vaultPath);

} // namespace vault_folder
} // namespace zn
