#pragma once
#include "config/app_settings.h"
#include "main/appearance.h"
#include "theme/theme_config.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;

namespace zn {

class CredentialStore;
class HomePage;
class HomeVaultFlow;
class SettingsService;

// The root view of the main window. Owns the interface-wide appearance (theme mode,
// seed and highlight colours) and builds the shell around the home screen.
// Changes apply at once and are announced through appearanceChanged().
// It also owns the main window's copy of the application settings: loaded once at
// creation, saved after every change, and announced through settingsChanged() half a
// second after the last save that reached the disk.
class NotesApp : public QWidget {
    Q_OBJECT
public:
    // Starts a one-shot timer and answers a function that cancels it.
    using StartTimer = std::function<std::function<void()>(int delayMs, std::function<void()> fire)>;
    struct Services {
        SettingsService* settings = nullptr;    // default: SettingsService::instance()
        CredentialStore* credentials = nullptr; // default: CredentialStore::instance()
        StartTimer startTimer;                  // default: QTimer on the UI thread
        bool openVaults = true;                 // false: no vault session (settings tests)
    };
    static constexpr int kSettingsBroadcastDelayMs = 500;

    explicit NotesApp(QWidget* parent = nullptr);
    NotesApp(Services services, QWidget* parent);
    ~NotesApp() override;

    ThemeMode themeMode() const { return _themeMode; }
    quint32 seedColor() const { return _seed; }
    quint32 highlightColor() const { return _highlight; }
    // True when the shell paints dark (dark mode, or system mode on a dark desktop).
    bool isDark() const;
    // The theme of the current mode and seed.
    KXThemeData theme() const;

    void toggleThemeMode();
    void setThemeMode(ThemeMode mode);
    void pickSeed(quint32 argb);
    void pickHighlight(quint32 argb);

    // The home page the window shows; the start screen is its vault gate until the vault
    // screens take that slot.
    HomePage* homePage() const { return _homePage; }
    HomeVaultFlow* vaultFlow() const { return _vaultFlow; }

    const AppSettings& settings() const { return _settings; }
    // Takes the record as given, except that the theme mode stays the one shown.
    void updateFullSettings(const AppSettings& settings);
    void updateWeights(double title, double tag, double body, double pin);
    void setEditorFontSize(double size); // clamped to [12, 80]
    // Changes a few fields of the settings and saves them, without rebuilding the look.
    void editSettings(std::function<void(AppSettings&)> change);
    bool settingsLoadDone() const { return _loadDone; }

Q_SIGNALS:
    void appearanceChanged();
    // The settings on disk changed; other windows reload theirs.
    void settingsChanged();
    // Something about the settings the user must hear (a toast).
    void settingsNotice(const QString& message);
    void settingsLoaded();
    // A short message for the user (a failed save, a refused vault, ...).
    void notice(const QString& message);

private:
    void rebuildAppearance();
    void initSettings(Services services);
    QCoro::Task<void> loadAppSettings();
    void applyLoaded(const AppSettings& loaded, const nlohmann::ordered_json& ui);
    QCoro::Task<void> saveAppSettings();
    // Saves without waiting; before the load has finished, keeps `replay` to apply the
    // change again on top of the loaded settings instead, so nothing stored is overwritten.
    void settingsEdited(std::function<void()> replay);
    void finishLoad();
    void wireHomeHooks();

    ThemeMode _themeMode = ThemeMode::system;
    quint32 _seed = kDefaultSeedColor;
    quint32 _highlight = kDefaultHighlightColor;
    HomePage* _homePage = nullptr;
    HomeVaultFlow* _vaultFlow = nullptr;
    QString _gateLanguage;

    AppSettings _settings;
    SettingsService* _settingsService = nullptr;
    CredentialStore* _credentials = nullptr;
    StartTimer _startTimer;
    std::function<void()> _cancelBroadcast;
    bool _loadDone = false;
    std::vector<std::function<void()>> _editsBeforeLoad;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true); // false once destroyed
};

} // namespace zn
