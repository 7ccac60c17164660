#pragma once
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace zn {

class SettingsService;

// What a folder is before it becomes a vault or is opened as one. A vault root holds
// mk.json, a notes folder or .sync/vault.label. Validations answer a message for the user
// (English or Chinese by the interface language) or nothing when the folder is fine; they
// never throw for ordinary input and block on the file system (callers accept that).

// The input trimmed, with a leading "~" (alone, "~/…") replaced by the home folder.
QString expandTildePath(const QString& input);
bool isVaultRoot(const QString& folder);
// Lower-case 64-digit hex, as vault ids are written.
bool looksLikeVaultId(const QString& text);
// The trimmed .sync/vault.label unless empty or an id, else the folder's last component.
QString readVaultLabel(const QString& path);

// Whether a new vault may be made at the folder: absolute, its parent exists, it is no
// vault, lies in none and holds none among its direct entries.
std::optional<QString> validateCreateVaultPath(const QString& input);
// validateCreateVaultPath, then the nesting check against the registered vaults (any
// depth, any spelling). The service must outlive the task; null: the shared instance.
QCoro::Task<std::optional<QString>> validateCreateVaultPathDeep(QString input, SettingsService* settings = nullptr);
// Whether the folder can be opened: a vault root; inside one, the message names it.
std::optional<QString> validateOpenVaultPath(const QString& path);

} // namespace zn
