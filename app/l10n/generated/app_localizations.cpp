#include "l10n/generated/app_localizations.h"

#include "l10n/generated/app_localizations_table.h"

#include <array>

namespace zn {
namespace {

using Texts = std::array<QString, AppLocalizations::kPlainKeyCount>;

Texts buildTexts(bool zh)
{
    Texts texts;
    for (int i = 0; i < kL10nRowCount; ++i) {
        const L10nRow& row = kL10nRows[i];
        texts[static_cast<size_t>(row.key)] = QString::fromUtf8(zh ? row.zh : row.en);
    }
    return texts;
}

const Texts& englishTexts()
{
    static const Texts texts = buildTexts(false);
    return texts;
}

const Texts& chineseTexts()
{
    static const Texts texts = buildTexts(true);
    return texts;
}

// Holds a window root's localisation as a child of the root.
class LocalizationScope : public QObject {
public:
    LocalizationScope(QObject* root, std::shared_ptr<const AppLocalizations> loc)
        : QObject(root)
        , localizations(std::move(loc))
    {
    }
    std::shared_ptr<const AppLocalizations> localizations;
};

LocalizationScope* scopeOf(const QObject* object)
{
    for (QObject* child : object->children()) {
        if (auto* scope = dynamic_cast<LocalizationScope*>(child))
            return scope;
    }
    return nullptr;
}

// "「item」——suffix" in Chinese, "\"item\" — suffix" in English.
QString personaEn(const QString& item, const char* suffix)
{
    return QLatin1Char('"') + item + QStringLiteral("\" — ") + QString::fromUtf8(suffix);
}

QString personaZh(const QString& item, const char* suffix)
{
    return QStringLiteral("「") + item + QStringLiteral("」") + QString::fromUtf8(suffix);
}

} // namespace

QString AppLocalizations::keyName(Key key)
{
    static const std::array<const char*, kPlainKeyCount> names = {
#define ZN_L10N_NAME(name) #name,
        ZN_L10N_PLAIN_KEYS(ZN_L10N_NAME)
#undef ZN_L10N_NAME
    };
    return QString::fromLatin1(names[static_cast<size_t>(key)]);
}

std::shared_ptr<const AppLocalizations> AppLocalizations::of(const QObject* context)
{
    for (const QObject* o = context; o; o = o->parent()) {
        if (LocalizationScope* scope = scopeOf(o))
            return scope->localizations;
    }
    return nullptr;
}

void AppLocalizations::install(QObject* root, std::shared_ptr<const AppLocalizations> localizations)
{
    if (LocalizationScope* scope = scopeOf(root)) {
        scope->localizations = std::move(localizations);
        return;
    }
    new LocalizationScope(root, std::move(localizations));
}

// English

QString AppLocalizationsEn::text(Key key) const { return englishTexts()[static_cast<size_t>(key)]; }
QString AppLocalizationsEn::createdAtReadOnly(const QString& value) const { return QStringLiteral("Created at: ") + value; }
QString AppLocalizationsEn::createdAtWithAction(const QString& value) const
{
    return QStringLiteral("Created at: ") + value + QStringLiteral("\nClick to modify");
}
QString AppLocalizationsEn::msg_operation_failed(const QString& reason) const { return QStringLiteral("Operation failed: ") + reason; }
QString AppLocalizationsEn::settings_backup_dir_label(const QString& folder) const { return QStringLiteral("Backup directory: ") + folder; }
QString AppLocalizationsEn::settings_time_label(const QString& time) const { return QStringLiteral("Time: ") + time; }
QString AppLocalizationsEn::settings_auto_lock_minutes(int minutes) const { return QString::number(minutes) + QStringLiteral(" min"); }
QString AppLocalizationsEn::ext_migration_progress(int done, int total) const
{
    return QStringLiteral("Progress: ") + QString::number(done) + QLatin1Char('/') + QString::number(total);
}
QString AppLocalizationsEn::auren_vossen_remember_created(const QString& item) const { return personaEn(item, "noted"); }
QString AppLocalizationsEn::auren_vossen_remember_union(const QString& item) const { return personaEn(item, "one more mark"); }
QString AppLocalizationsEn::auren_vossen_remember_corrected(const QString& item) const { return personaEn(item, "changed as you said"); }
QString AppLocalizationsEn::auren_vossen_remember_promoted(const QString& item) const { return personaEn(item, "more like you"); }
QString AppLocalizationsEn::auren_vossen_remember_demoted(const QString& item) const { return personaEn(item, "less sure now"); }

// Chinese

QString AppLocalizationsZh::text(Key key) const { return chineseTexts()[static_cast<size_t>(key)]; }
QString AppLocalizationsZh::createdAtReadOnly(const QString& value) const { return QStringLiteral("创建于：") + value; }
QString AppLocalizationsZh::createdAtWithAction(const QString& value) const
{
    return QStringLiteral("创建于：") + value + QStringLiteral("\n点击修改");
}
QString AppLocalizationsZh::msg_operation_failed(const QString& reason) const { return QStringLiteral("操作失败: ") + reason; }
QString AppLocalizationsZh::settings_backup_dir_label(const QString& folder) const { return QStringLiteral("备份目录：") + folder; }
QString AppLocalizationsZh::settings_time_label(const QString& time) const { return QStringLiteral("时间：") + time; }
QString AppLocalizationsZh::settings_auto_lock_minutes(int minutes) const { return QString::number(minutes) + QStringLiteral(" 分钟"); }
QString AppLocalizationsZh::ext_migration_progress(int done, int total) const
{
    return QStringLiteral("进度：") + QString::number(done) + QLatin1Char('/') + QString::number(total);
}
QString AppLocalizationsZh::auren_vossen_remember_created(const QString& item) const { return personaZh(item, "——记下了"); }
QString AppLocalizationsZh::auren_vossen_remember_union(const QString& item) const { return personaZh(item, "——又添一笔"); }
QString AppLocalizationsZh::auren_vossen_remember_corrected(const QString& item) const { return personaZh(item, "——照你说的改了"); }
QString AppLocalizationsZh::auren_vossen_remember_promoted(const QString& item) const { return personaZh(item, "——更像你了"); }
QString AppLocalizationsZh::auren_vossen_remember_demoted(const QString& item) const { return personaZh(item, "——没那么确定了"); }

// Lookup

std::shared_ptr<const AppLocalizations> lookupAppLocalizations(const QLocale& locale)
{
    switch (locale.language()) {
    case QLocale::English:
        return std::make_shared<AppLocalizationsEn>();
    case QLocale::Chinese:
        return std::make_shared<AppLocalizationsZh>();
    default:
        break;
    }
    throw UnsupportedLocaleError("AppLocalizations has no table for the locale \"" + locale.name().toStdString()
                                 + "\"; supported languages are en and zh.");
}

const AppLocalizationsDelegate& AppLocalizationsDelegate::instance()
{
    static const AppLocalizationsDelegate delegate;
    return delegate;
}

bool AppLocalizationsDelegate::isSupported(const QLocale& locale) const
{
    return locale.language() == QLocale::English || locale.language() == QLocale::Chinese;
}

} // namespace zn
