#include "l10n/s.h"

#include <atomic>

namespace zn {
namespace {
std::atomic<bool> g_isZh{false};
}

void S::setLanguage(const QString& languageCode)
{
    g_isZh.store(languageCode.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0)
                     .compare(QLatin1String("zh"), Qt::CaseInsensitive) == 0);
}

QString S::language() { return g_isZh.load() ? QStringLiteral("zh") : QStringLiteral("en"); }

bool S::isZh() { return g_isZh.load(); }

} // namespace zn
