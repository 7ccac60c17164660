#pragma once
#include <QRegularExpression>
#include <QString>

#include <optional>

namespace zn {

// One character a vault name may not hold: \ / : * ? " < > |, their fullwidth forms,
// control characters (line breaks among them) and DEL.
const QRegularExpression& vaultNameForbiddenChars();

// The message for a name that is empty, holds a forbidden character, is dots only,
// starts or ends with a dot, or is a reserved device name; nothing when it is fine.
std::optional<QString> validateVaultName(const std::optional<QString>& value);

// A name as the last folder component: trimmed, the ASCII forbidden characters turned into
// "_", "New Vault" / "新笔记库" when empty.
QString vaultFolderNameFor(const QString& name);

} // namespace zn
