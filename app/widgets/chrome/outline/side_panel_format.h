#pragma once
#include <QDateTime>
#include <QString>

#include <optional>

namespace zn {

// "-" when unknown; bytes below 1 KB, then KB and MB with one decimal.
QString formatFileSize(std::optional<qint64> bytes);
// "-" when unknown; else local "yyyy-MM-dd HH:mm" with an unpadded year.
QString formatPanelDate(const std::optional<QDateTime>& time);

} // namespace zn
