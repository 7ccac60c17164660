#pragma once
#include "config/app_settings.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace zn {

class CredentialStore;

// The one owner of app_settings.json in the application-support folder. The file is one
// JSON object with the sections "app" (AppSettings), "ui_editor", "vault_registry" and
// "templates"; root keys it does not know are carried over by every write.
//
// - Every load and save runs on one private worker thread, one after another in call
//   order, so a read-modify-write never interleaves with another and nothing waits on
//   the UI thread.
// - A save reads the whole file afresh, changes one section and replaces the file through
//   a temporary sibling (mode 0600, flushed to disk, renamed).
// - A file that cannot be decoded is renamed aside (app_settings.json.damaged-<time>) and
//   never overwritten; the user is told where it went. A file that cannot be read at all
//   is left alone and the save is reported as failed.
// - A failed save is reported through persistFailed() (a text for a toast) and answers
//   false; the next save runs normally.
// - Loads of a file that is missing or damaged give empty sections. A section holding
//   another JSON kind than an object makes that load answer nothing.
// Call from the UI thread.
class SettingsService : public QObject {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    struct Options {
        std::function<QString()> folder;    // default: AppPaths::applicationSupportDir
        std::function<QDateTime()> now;     // default: the system clock
    };

    static constexpr const char* kFileName = "app_settings.json";

    explicit SettingsService(Options options = {}, QObject* parent = nullptr);
    ~SettingsService() override;
    static SettingsService& instance();

    QString filePath() const;

    // Nothing when the stored section holds a value of the wrong kind (callers fall back
    // to their defaults); a missing or damaged file gives defaults / empty sections.
    QCoro::Task<std::optional<AppSettings>> loadApp();
    QCoro::Task<std::optional<Json>> loadUiAndEditor();
    QCoro::Task<std::optional<Json>> loadVaultRegistry();
    QCoro::Task<std::optional<Json>> loadTemplates();

    // Each answers true when the change reached the disk.
    QCoro::Task<bool> saveApp(AppSettings settings);
    QCoro::Task<bool> saveUiAndEditor(Json patch);   // merged key by key; an empty patch does nothing
    QCoro::Task<bool> saveVaultRegistry(Json registry); // whole section; an empty one does nothing
    QCoro::Task<bool> saveTemplates(Json patch);     // merged key by key; an empty patch does nothing
    QCoro::Task<bool> bumpAiGhostHintShownCount();

    // Brings the four secrets of the settings (AI keys, agent API token) into the record
    // from the credential store, and moves keys that older files still hold in clear text
    // into the store. A clear-text key leaves the file only after the store has given it
    // back unchanged; until then every save keeps it in the file.
    struct SecretMigration {
        int moved = 0;          // keys now in the store and gone from the file
        QStringList keptInFile; // file keys left in clear text (the store was not usable)
        QString message;        // why, for the user; empty when nothing was kept
        AppSettings settings;   // the given settings with the secrets from the store
    };
    // The store must outlive the task.
    QCoro::Task<SecretMigration> migrateLegacySecrets(AppSettings settings, CredentialStore* store);

    // Values hot paths read without waiting for the file; refreshed by every load and
    // save of the "app" section.
    bool canvasSmartGuides() const { return _canvasSmartGuides; }
    qint64 aiGhostHintShownCount() const { return _aiGhostHintShownCount; }
    std::optional<QString> locale() const { return _locale; }
    static bool cachedCanvasSmartGuides() { return instance().canvasSmartGuides(); }
    static qint64 cachedAiGhostHintShownCount() { return instance().aiGhostHintShownCount(); }
    static std::optional<QString> cachedLocale() { return instance().locale(); }

Q_SIGNALS:
    // A save did not reach the disk, or the file had to be put aside; the text is for the user.
    void persistFailed(const QString& message);
    // A user-facing notice that is not a failure of this save (secrets kept in the file).
    void notice(const QString& message);

private:
    struct Shared;
    QCoro::Task<Json> readRootTolerant();
    static std::optional<Json> section(const Json& root, const char* key);
    QCoro::Task<bool> updateRoot(std::function<void(Json& root)> change);
    void refreshCache(const AppSettings& s);

    std::shared_ptr<Shared> _shared;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true); // false once destroyed
    QThreadPool _worker; // one thread: the write chain
    bool _canvasSmartGuides = true;
    qint64 _aiGhostHintShownCount = 0;
    std::optional<QString> _locale;
    QSet<QString> _migratedSecretKeys; // clear-text keys the store has confirmed
};

} // namespace zn
