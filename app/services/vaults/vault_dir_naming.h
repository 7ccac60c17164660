#pragma once
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace zn {

// A label as a folder name: control characters and \ / : * ? < > | " removed, trimmed,
// at most 100 characters, "Untitled" when nothing is left.
QString sanitizeVaultDisplayName(const QString& label);

// Renames a vault folder still named after its id to its label ("Work", "Work (2)", …
// up to 49). Labels come from other devices, so a name that would be ".", ".." or hidden
// (leading dot) keeps the id name. Never fails: the folder at its old or new path.
QCoro::Task<QString> renameVaultDirToLabel(QString folder, QString label, std::function<void(QString)> log,
                                           QString vaultId);

} // namespace zn
