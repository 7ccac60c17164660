#include "widgets/chrome/outline/side_panel_format.h"

namespace zn {

QString formatFileSize(std::optional<qint64> bytes)
{
    if (!bytes || *bytes < 0)
        return QStringLiteral("-");
    if (*bytes < 1024)
        return QStringLiteral("%1 B").arg(*bytes);
    if (*bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg(double(*bytes) / 1024, 0, 'f', 1);
    return QStringLiteral("%1 MB").arg(double(*bytes) / (1024 * 1024), 0, 'f', 1);
}

QString formatPanelDate(const std::optional<QDateTime>& time)
{
    if (!time || !time->isValid())
        return QStringLiteral("-");
    const QDateTime t = time->toLocalTime();
    return QStringLiteral("%1-%2").arg(t.date().year()).arg(t.toString(QStringLiteral("MM-dd HH:mm")));
}

} // namespace zn
