#pragma once
#include "l10n/generated/app_localization_keys.h"

#include <QLocale>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace zn {

// The interface table: one English and one Chinese text per key. Plain keys are read
// as `loc.settings_title()`; keys with parameters are operations. Instances are
// immutable and made afresh by lookupAppLocalizations(); any thread may read them.
class AppLocalizations {
public:
    enum class Key : int {
#define ZN_L10N_ENUM(name) name,
        ZN_L10N_PLAIN_KEYS(ZN_L10N_ENUM)
#undef ZN_L10N_ENUM
    };
    static constexpr int kPlainKeyCount = 0
#define ZN_L10N_COUNT(name) +1
        ZN_L10N_PLAIN_KEYS(ZN_L10N_COUNT)
#undef ZN_L10N_COUNT
        ;

    virtual ~AppLocalizations() = default;

    // "en" or "zh".
    const QString& localeName() const { return _localeName; }

    virtual QString text(Key key) const = 0;
    static QString keyName(Key key);

#define ZN_L10N_GETTER(name) QString name() const { return text(Key::name); }
    ZN_L10N_PLAIN_KEYS(ZN_L10N_GETTER)
#undef ZN_L10N_GETTER

    virtual QString createdAtReadOnly(const QString& value) const = 0;
    virtual QString createdAtWithAction(const QString& value) const = 0;
    virtual QString msg_operation_failed(const QString& reason) const = 0;
    virtual QString settings_backup_dir_label(const QString& folder) const = 0;
    virtual QString settings_time_label(const QString& time) const = 0;
    virtual QString settings_auto_lock_minutes(int minutes) const = 0;
    virtual QString ext_migration_progress(int done, int total) const = 0;
    virtual QString auren_vossen_remember_created(const QString& item) const = 0;
    virtual QString auren_vossen_remember_union(const QString& item) const = 0;
    virtual QString auren_vossen_remember_corrected(const QString& item) const = 0;
    virtual QString auren_vossen_remember_promoted(const QString& item) const = 0;
    virtual QString auren_vossen_remember_demoted(const QString& item) const = 0;

    // The localisation installed in the scope of `context` or of its nearest ancestor
    // (a window root installs one); null when there is none.
    static std::shared_ptr<const AppLocalizations> of(const QObject* context);
    // Makes `localizations` the scope of `root` and everything below it.
    static void install(QObject* root, std::shared_ptr<const AppLocalizations> localizations);

protected:
    explicit AppLocalizations(QString localeName) : _localeName(std::move(localeName)) {}

private:
    QString _localeName;
};

class AppLocalizationsEn final : public AppLocalizations {
public:
    AppLocalizationsEn() : AppLocalizations(QStringLiteral("en")) {}
    QString text(Key key) const override;
    QString createdAtReadOnly(const QString& value) const override;
    QString createdAtWithAction(const QString& value) const override;
    QString msg_operation_failed(const QString& reason) const override;
    QString settings_backup_dir_label(const QString& folder) const override;
    QString settings_time_label(const QString& time) const override;
    QString settings_auto_lock_minutes(int minutes) const override;
    QString ext_migration_progress(int done, int total) const override;
    QString auren_vossen_remember_created(const QString& item) const override;
    QString auren_vossen_remember_union(const QString& item) const override;
    QString auren_vossen_remember_corrected(const QString& item) const override;
    QString auren_vossen_remember_promoted(const QString& item) const override;
    QString auren_vossen_remember_demoted(const QString& item) const override;
};

class AppLocalizationsZh final : public AppLocalizations {
public:
    AppLocalizationsZh() : AppLocalizations(QStringLiteral("zh")) {}
    QString text(Key key) const override;
    QString createdAtReadOnly(const QString& value) const override;
    QString createdAtWithAction(const QString& value) const override;
    QString msg_operation_failed(const QString& reason) const override;
    QString settings_backup_dir_label(const QString& folder) const override;
    QString settings_time_label(const QString& time) const override;
    QString settings_auto_lock_minutes(int minutes) const override;
    QString ext_migration_progress(int done, int total) const override;
    QString auren_vossen_remember_created(const QString& item) const override;
    QString auren_vossen_remember_union(const QString& item) const override;
    QString auren_vossen_remember_corrected(const QString& item) const override;
    QString auren_vossen_remember_promoted(const QString& item) const override;
    QString auren_vossen_remember_demoted(const QString& item) const override;
};

// Thrown by lookupAppLocalizations for a language other than English or Chinese.
class UnsupportedLocaleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// By language code alone: "en" and "zh" (any region or script); anything else throws.
std::shared_ptr<const AppLocalizations> lookupAppLocalizations(const QLocale& locale);

// The loader a window root asks for the table of its resolved locale.
class AppLocalizationsDelegate {
public:
    static const AppLocalizationsDelegate& instance();
    bool isSupported(const QLocale& locale) const;
    std::shared_ptr<const AppLocalizations> load(const QLocale& locale) const { return lookupAppLocalizations(locale); }
    bool shouldReload() const { return false; }
};

} // namespace zn
