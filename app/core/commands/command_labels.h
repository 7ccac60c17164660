#pragma once
#include <QString>

#include <optional>

namespace zn {

class AppLocalizations;

// The text of a command's label or description key: Chinese for the Chinese localisation,
// English for any other; none for a key not in the table (matched exactly).
std::optional<QString> commandLabel(const AppLocalizations& localizations, const QString& key);
std::optional<QString> commandLabel(bool chinese, const QString& key);
// Every key of the table, in ascending order.
QStringList commandLabelKeys();

} // namespace zn
