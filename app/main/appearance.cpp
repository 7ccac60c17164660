#include "main/appearance.h"

#include "core/distribution_channel.h"

#include <algorithm>

namespace zn {

QString themeModeToText(ThemeMode m)
{
    switch (m) {
    case ThemeMode::light: return QStringLiteral("light");
    case ThemeMode::dark: return QStringLiteral("dark");
    case ThemeMode::system: break;
    }
    return QStringLiteral("system");
}

ThemeMode themeModeFromText(const QString& text)
{
    if (text == QLatin1String("light"))
        return ThemeMode::light;
    if (text == QLatin1String("dark"))
        return ThemeMode::dark;
    return ThemeMode::system;
}

ThemeMode nextThemeMode(ThemeMode m)
{
    switch (m) {
    case ThemeMode::system: return ThemeMode::light;
    case ThemeMode::light: return ThemeMode::dark;
    case ThemeMode::dark: break;
    }
    return ThemeMode::system;
}

QString colorToText(quint32 argb)
{
    return QLatin1Char('#') + QStringLiteral("%1").arg(argb & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

quint32 parseHex(const QString& text)
{
    QString s = text;
    s.remove(QLatin1Char('#'));
    s = s.toUpper();
    if (s.size() == 6)
        s.prepend(QStringLiteral("FF"));
    bool ok = false;
    const qulonglong v = s.toULongLong(&ok, 16);
    if (!ok || s.isEmpty())
        return 0xFF9E9E9Eu;
    return quint32(v & 0xFFFFFFFFull);
}

double clampEditorFont(double size) { return std::clamp(size, 12.0, 80.0); }

std::optional<LocaleRequest> localeRequestFromSetting(const QString& setting)
{
    if (setting.isEmpty() || setting == QLatin1String("system"))
        return std::nullopt;
    if (!setting.contains(QLatin1Char('_')))
        return LocaleRequest{setting, {}};
    const QStringList parts = setting.split(QLatin1Char('_'));
    return LocaleRequest{parts.at(0), parts.size() >= 2 ? parts.at(1) : QString()};
}

QString resolveSupportedLanguage(const std::optional<LocaleRequest>& request, const QLocale& device)
{
    const QString lang = request ? request->language
                                 : device.name().section(QLatin1Char('_'), 0, 0);
    if (lang == QLatin1String("zh"))
        return QStringLiteral("zh");
    return QStringLiteral("en");
}

QString interfaceLanguage(const QString& localeSetting, const QLocale& device)
{
    if (kLanguageLocked())
        return resolveSupportedLanguage(localeRequestFromSetting(*kChannelConfig().forcedLocale), device);
    return resolveSupportedLanguage(localeRequestFromSetting(localeSetting), device);
}

} // namespace zn
