#pragma once
#include <QLocale>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace zn {

// The interface-wide appearance the root view owns, and its text forms.
enum class ThemeMode { system, light, dark };

inline constexpr quint32 kDefaultSeedColor = 0xFF5B7553;
inline constexpr quint32 kDefaultHighlightColor = 0xFFFFEB3B;

QString themeModeToText(ThemeMode m);
ThemeMode themeModeFromText(const QString& text); // anything unknown is system
ThemeMode nextThemeMode(ThemeMode m);             // system → light → dark → system

// "#RRGGBB": the alpha is never stored.
QString colorToText(quint32 argb);
// Drops every '#', upper-cases; six digits get an opaque alpha; unparseable gives grey.
quint32 parseHex(const QString& text);

double clampEditorFont(double size); // [12, 80]

struct LocaleRequest {
    QString language;
    QString country;
};
// The settings' `locale`: "system" or empty requests nothing; "zh_TW" requests zh + TW.
std::optional<LocaleRequest> localeRequestFromSetting(const QString& setting);
// First supported language ("en", then "zh") matching the request (or the device's
// language when nothing is requested); English otherwise.
QString resolveSupportedLanguage(const std::optional<LocaleRequest>& request, const QLocale& device);
// The interface language for the settings' `locale`: the channel's forced locale when the
// build fixes one, else the setting, else the device's language.
QString interfaceLanguage(const QString& localeSetting, const QLocale& device);

} // namespace zn
