#include "l10n/generated/app_localizations.h"
#include "l10n/s.h"

#include <QObject>
#include <QSet>
#include <gtest/gtest.h>

using namespace zn;

namespace {

struct LanguageGuard {
    ~LanguageGuard() { S::setLanguage(QStringLiteral("en")); }
};

} // namespace

TEST(AppLocalizations, EveryPlainKeyHasDistinctRowWithBothTexts)
{
    EXPECT_EQ(AppLocalizations::kPlainKeyCount, 193);
    AppLocalizationsEn en;
    AppLocalizationsZh zh;
    QSet<QString> names;
    for (int i = 0; i < AppLocalizations::kPlainKeyCount; ++i) {
        const auto key = static_cast<AppLocalizations::Key>(i);
        const QString name = AppLocalizations::keyName(key);
        names.insert(name);
        EXPECT_FALSE(en.text(key).isEmpty()) << name.toStdString();
        EXPECT_FALSE(zh.text(key).isEmpty()) << name.toStdString();
    }
    EXPECT_EQ(names.size(), 193);
}

TEST(AppLocalizations, FixedTextsAreExact)
{
    AppLocalizationsEn en;
    AppLocalizationsZh zh;
    struct Row {
        QString en, zh, wantEn, wantZh;
    };
    const Row rows[] = {
        {en.settings_title(), zh.settings_title(), "Settings", "设置中心"},
        {en.tooltip_help(), zh.tooltip_help(), "Help", "帮助 / Help"},
        {en.ext_requires_np(), zh.ext_requires_np(), "Requires NP", "已锁定"},
        {en.settings_privacy_strict_desc(), zh.settings_privacy_strict_desc(),
         "Fixed message: \"You have a pending reminder\", no note info shown", "固定提示「你有一个待处理提醒」，不显示笔记信息"},
        {en.list_style_chinese(), zh.list_style_chinese(), "Chinese Legal: 一、→（一）→ 1.", "中式法规：一、→（一）→ 1."},
        {en.lang_system(), zh.lang_system(), "System Default", "跟随系统"},
        {en.btn_clear(), zh.btn_clear(), "Clear", "清空"},
        {en.settings_auto_lock_minutes(15), zh.settings_auto_lock_minutes(15), "15 min", "15 分钟"},
        {en.ext_migration_progress(3, 10), zh.ext_migration_progress(3, 10), "Progress: 3/10", "进度：3/10"},
        {en.msg_operation_failed("x"), zh.msg_operation_failed("x"), "Operation failed: x", "操作失败: x"},
        {en.createdAtReadOnly("d"), zh.createdAtReadOnly("d"), "Created at: d", "创建于：d"},
        {en.createdAtWithAction("d"), zh.createdAtWithAction("d"), "Created at: d\nClick to modify", "创建于：d\n点击修改"},
        {en.settings_backup_dir_label("/b"), zh.settings_backup_dir_label("/b"), "Backup directory: /b", "备份目录：/b"},
        {en.settings_time_label("08:00"), zh.settings_time_label("08:00"), "Time: 08:00", "时间：08:00"},
        {en.auren_vossen_remember_created("tea"), zh.auren_vossen_remember_created("tea"), "\"tea\" — noted", "「tea」——记下了"},
        {en.auren_vossen_remember_demoted("tea"), zh.auren_vossen_remember_demoted("tea"), "\"tea\" — less sure now",
         "「tea」——没那么确定了"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.en, r.wantEn);
        EXPECT_EQ(r.zh, r.wantZh);
    }
}

TEST(AppLocalizations, LookupGoesByLanguageAloneAndRefusesOthers)
{
    EXPECT_EQ(lookupAppLocalizations(QLocale(QLocale::Chinese, QLocale::Taiwan))->localeName(), "zh");
    EXPECT_EQ(lookupAppLocalizations(QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::HongKong))->localeName(), "zh");
    EXPECT_EQ(lookupAppLocalizations(QLocale(QLocale::English, QLocale::UnitedKingdom))->localeName(), "en");
    EXPECT_THROW(lookupAppLocalizations(QLocale(QLocale::French)), UnsupportedLocaleError);
    EXPECT_FALSE(AppLocalizationsDelegate::instance().isSupported(QLocale(QLocale::French)));
    EXPECT_TRUE(AppLocalizationsDelegate::instance().isSupported(QLocale(QLocale::Chinese, QLocale::Taiwan)));
}

TEST(S, SetLanguageBindsTheTableAndFallsBackToEnglish)
{
    LanguageGuard guard;
    S::setLanguage(QStringLiteral("zh_TW"));
    EXPECT_TRUE(S::isZh());
    EXPECT_EQ(S::current()->localeName(), "zh");
    EXPECT_EQ(S::current()->btn_save(), "保存");
    S::setLanguage(QStringLiteral("fr_FR"));
    EXPECT_FALSE(S::isZh());
    EXPECT_EQ(S::current()->btn_save(), "Save");
    EXPECT_EQ(S::tr("a", "b"), "a");
}

TEST(S, InitBindsTheNearestScopeAndKeepsTheBindingWithoutOne)
{
    LanguageGuard guard;
    S::setLanguage(QStringLiteral("en"));
    QObject root;
    auto* page = new QObject(&root);
    auto* field = new QObject(page);
    AppLocalizations::install(&root, lookupAppLocalizations(QLocale(QLocale::Chinese)));

    S::init(field);
    EXPECT_TRUE(S::isZh());

    QObject orphan;
    S::init(&orphan);
    EXPECT_TRUE(S::isZh()) << "a context without a scope keeps the previous binding";

    AppLocalizations::install(&root, lookupAppLocalizations(QLocale(QLocale::English)));
    S::init(field);
    EXPECT_FALSE(S::isZh());
    EXPECT_EQ(root.children().size(), 2) << "reinstalling replaces the scope, it does not add one";
}
