#include "utils/url_utils.h"

namespace zn {

std::pair<QString, bool> sanitizeFullwidthUrl(const QString& text)
{
    static const std::pair<QChar, QChar> table[] = {
        {QChar(0xFF1A), QLatin1Char(':')}, {QChar(0xFF0F), QLatin1Char('/')}, {QChar(0xFF0E), QLatin1Char('.')},
        {QChar(0xFF1F), QLatin1Char('?')}, {QChar(0xFF06), QLatin1Char('&')}, {QChar(0xFF1D), QLatin1Char('=')},
        {QChar(0xFF05), QLatin1Char('%')}, {QChar(0xFF03), QLatin1Char('#')}, {QChar(0xFF20), QLatin1Char('@')},
    };
    QString out = text;
    bool changed = false;
    for (const auto& [wide, ascii] : table) {
        if (out.contains(wide)) {
            out.replace(wide, ascii);
            changed = true;
        }
    }
    return {out, changed};
}

} // namespace zn
