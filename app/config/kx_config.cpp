#include "config/kx_config.h"

#include "config/build_info.h"
#include "l10n/s.h"

#include <QHash>

namespace zn {

QString AppConfig::version = QStringLiteral("0.0.0");
QString AppConfig::buildNumber = QStringLiteral("0");
QString AppConfig::stage = QStringLiteral("Release");

void AppConfig::init() { initFrom(QStringLiteral(ZN_VERSION_TEXT), QStringLiteral(ZN_BUILD_NUMBER)); }

void AppConfig::initFrom(const QString& versionText, const QString& buildNumberText)
{
    version = versionText;
    buildNumber = buildNumberText;
    if (!version.contains(QLatin1Char('-')))
        return;
    const QStringList parts = version.split(QLatin1Char('-'));
    if (parts.size() < 2)
        return;
    const QString s = parts.at(1).section(QLatin1Char('+'), 0, 0);
    stage = s.isEmpty() ? QStringLiteral("Release") : s.left(1).toUpper() + s.mid(1);
}

QString AppConfig::displayVersion()
{
    return version + QStringLiteral(" (Stage: ") + stage + QStringLiteral(", Build ") + buildNumber + QLatin1Char(')');
}

QString AppConfig::buildDate()
{
    static const QDate date = [] {
        const QDate d = QDate::fromString(QStringLiteral(ZN_BUILD_DATE), Qt::ISODate);
        return d.isValid() ? d : QDate::currentDate();
    }();
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString AppConfig::buildDatePrefix() { return S::isZh() ? QStringLiteral("编译日期:") : QStringLiteral("Build Date:"); }

QString AppConfig::legalese(int currentYear)
{
    const QString years = currentYear <= 2026 ? QStringLiteral("2026")
                                              : QStringLiteral("2026–%1").arg(currentYear);
    return QStringLiteral("© %1 Zindle Notes. All rights reserved.").arg(years);
}

QString KXConfig::defaultFont() { return S::isZh() ? QStringLiteral("系统默认") : QStringLiteral("System Default"); }

const std::vector<PaperColorOption>& KXConfig::paperColors()
{
    static const std::vector<PaperColorOption> table = [] {
        struct Row { const char* c; const char* n; const char* g; };
        static const Row rows[] = {
            {"#FFFDF7", "Warm White", "warm_white"}, {"#FDF6E3", "Solarized Light", "warm_white"},
            {"#FFF8DC", "Cornsilk", "warm_white"}, {"#FEF6CA", "Legal Pad", "warm_white"},
            {"#F5F5DC", "Beige", "warm_white"}, {"#FFF2E2", "Seashell", "warm_white"},
            {"#FBEBE6", "Blush", "warm_white"}, {"#FBE5D2", "Apricot", "warm_white"},
            {"#EDE7DB", "Greige", "warm_white"}, {"#E8DCC4", "Kraft", "warm_white"},
            {"#D9C7A7", "Cardboard", "warm_white"}, {"#B5A78F", "Taupe", "warm_white"},
            {"#FFFFFF", "Pure White", "cool_gray"}, {"#EDEDED", "Light Gray", "cool_gray"},
            {"#DCDCDC", "Silver", "cool_gray"}, {"#E8F0F2", "Cool Azure", "cool_gray"},
            {"#DCE2F1", "Mist Blue", "cool_gray"}, {"#E9EBFE", "Periwinkle", "cool_gray"},
            {"#EFE6F4", "Lilac", "cool_gray"}, {"#F4F6FF", "Iris White", "cool_gray"},
            {"#C3CAD5", "Pebble", "cool_gray"}, {"#8E99A8", "Slate", "cool_gray"},
            {"#EFF3E8", "Zindle Sage", "eye_care"}, {"#E3EDCD", "Grass Green", "eye_care"},
            {"#C7EDCC", "Mung Bean", "eye_care"}, {"#CCE8CF", "Mint Eye Care", "eye_care"},
            {"#D9E5D6", "Sage Gray", "eye_care"}, {"#B9D8C2", "Celadon", "eye_care"},
            {"#FAE0B0", "Honey Amber", "eye_care"}, {"#2B2B2B", "Graphite", "dark_mode"},
            {"#3A3A3A", "Dark Gray", "dark_mode"}, {"#121212", "Pure Black (OLED)", "dark_mode"},
            {"#2E2822", "Warm Dark", "dark_mode"}, {"#262014", "Amber Night", "dark_mode"},
            {"#1F2022", "Cool Dark", "dark_mode"}, {"#4E4E4E", "Dim Gray", "dark_mode"},
            {"#46525C", "Slate Night", "dark_mode"}, {"#706B63", "Stone Gray", "dark_mode"},
            {"#0F172A", "Midnight Blue", "dark_mode"}, {"#1A1B26", "Tokyo Night", "dark_mode"},
            {"#232136", "Rose Pine", "dark_mode"}, {"#282A36", "Dracula", "dark_mode"},
            {"#2E3440", "Nord Night", "dark_mode"}, {"#272822", "Monokai", "dark_mode"},
            {"#22272E", "GitHub Dark", "dark_mode"}, {"#002B36", "Solarized Dark", "dark_mode"},
            {"#1E2B22", "Deep Green", "dark_mode"}, {"#2A332A", "Moss", "dark_mode"},
            {"#2A3C36", "Dark Cyan", "dark_mode"},
        };
        std::vector<PaperColorOption> out;
        for (const Row& r : rows)
            out.push_back({QString::fromLatin1(r.c), QString::fromUtf8(r.n), QString::fromLatin1(r.g)});
        return out;
    }();
    return table;
}

std::optional<QString> KXConfig::paperColorName(const QString& color)
{
    static const QHash<QString, QString> extra = {
        {"#FAF3E0", "Soft Beige"}, {"#FDF6EC", "Ivory"}, {"#F7F3EB", "Parchment"},
        {"#FFF8E7", "Cosmic Latte"}, {"#FAF9DE", "Almond"}, {"#F0EAD6", "Linen"},
        {"#F4ECD8", "Vintage Kindle"}, {"#ECE8E1", "Warm Gray"}, {"#FDFDFD", "Ghost White"},
        {"#F5F5F5", "White Smoke"}, {"#EAEAEA", "Snow"}, {"#EAEAEF", "Aurora Gray"},
        {"#ECEFF4", "Nord Snow"}, {"#303030", "Charcoal"}, {"#353535", "Night Gray"},
        {"#2C2A27", "Warm Dark"}, {"#2F2B24", "Coffee"}, {"#223026", "Forest Green"},
        {"#25332B", "Fir Green"}, {"#24332C", "Night Moss"}, {"#1F2A24", "Dark Jade"},
        {"#2B382E", "Gray Green"}, {"#2D3A2F", "Pine Needle"}, {"#2C3B35", "Mineral Green"},
        {"#F8F5F1", "Minimal Paper"}, {"#F4EDDF", "Writing Cream"}, {"#FAF7F2", "Editorial Cream"},
        {"#161311", "Dark Ember"}, {"#18181B", "Stealth Black"}, {"#1A1A2E", "Engineer Navy"},
        {"#FFFBF5", "Journal Cream"}, {"#FFF8F0", "Task Cream"}, {"#F4F7F9", "Meeting Gray"},
        {"#FAFAFA", "Plain White"},
    };
    const QString key = color.toUpper();
    for (const PaperColorOption& o : paperColors())
        if (o.color.toUpper() == key)
            return o.name;
    const auto it = extra.constFind(key);
    if (it != extra.constEnd())
        return *it;
    return std::nullopt;
}

} // namespace zn
