#include "l10n/s.h"

#include "utils/log_categories.h"

#include <QDebug>
#include <QLocale>
#include <QObject>

#include <atomic>
#include <mutex>

namespace zn {
namespace {
std::atomic<bool> g_isZh{false};
std::mutex g_stringsMutex;
std::shared_ptr<const AppLocalizations> g_current;
} // namespace

S::NotBound::NotBound()
    : std::logic_error("S.current 为空：界面框架未能加载语言资源。请在应用根部安装语言解析回调（locale resolution），"
                       "并在根视图构建时调用 S.init。")
{
}

std::shared_ptr<const AppLocalizations> S::current()
{
    std::lock_guard lock(g_stringsMutex);
    if (!g_current)
        throw NotBound();
    return g_current;
}

void S::bind(std::shared_ptr<const AppLocalizations> localizations)
{
    if (!localizations)
        return;
    const bool zh = dynamic_cast<const AppLocalizationsZh*>(localizations.get()) != nullptr;
    std::lock_guard lock(g_stringsMutex);
    g_current = std::move(localizations);
    g_isZh.store(zh);
}

void S::init(const QObject* context)
{
    std::shared_ptr<const AppLocalizations> found = AppLocalizations::of(context);
    if (found) {
        bind(std::move(found));
        return;
    }
    // The root view installs the localizations before any view asks for texts.
    qCCritical(lcApp).noquote() << "no localizations for this context; locale" << QLocale().name();
}

void S::setLanguage(const QString& languageCode)
{
    const QString code = languageCode.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0).toLower();
    QLocale locale(code);
    if (!AppLocalizationsDelegate::instance().isSupported(locale))
        locale = QLocale(QLocale::English);
    bind(AppLocalizationsDelegate::instance().load(locale));
}

QString S::language() { return g_isZh.load() ? QStringLiteral("zh") : QStringLiteral("en"); }

bool S::isZh() { return g_isZh.load(); }

} // namespace zn
