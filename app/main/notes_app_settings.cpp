// The settings part of the root view: load at creation, save after each change, and
// announce the change once the saves have settled.
#include "main/notes_app.h"

#include "config/settings_service.h"
#include "core/credential_store.h"

#include <QPointer>
#include <QTimer>

#include <utility>

namespace zn {

void NotesApp::initSettings(Services services)
{
    _settingsService = services.settings ? services.settings : &SettingsService::instance();
    _credentials = services.credentials ? services.credentials : &CredentialStore::instance();
    _startTimer = services.startTimer;
    if (!_startTimer) {
        _startTimer = [this](int delayMs, std::function<void()> fire) -> std::function<void()> {
            auto* timer = new QTimer(this);
            timer->setSingleShot(true);
            connect(timer, &QTimer::timeout, this, [timer, fire = std::move(fire)] {
                timer->deleteLater();
                fire();
            });
            timer->start(delayMs);
            QPointer<QTimer> guard(timer);
            return [guard] {
                if (guard) {
                    guard->stop();
                    guard->deleteLater();
                }
            };
        };
    }
    connect(_settingsService, &SettingsService::persistFailed, this, &NotesApp::settingsNotice);
    connect(_settingsService, &SettingsService::notice, this, &NotesApp::settingsNotice);
    // Started from the event loop, so the view is complete and the first frames use the defaults.
    QMetaObject::invokeMethod(this, [this] { (void)loadAppSettings(); }, Qt::QueuedConnection);
}

NotesApp::~NotesApp()
{
    *_alive = false;
    if (_cancelBroadcast)
        _cancelBroadcast();
}

void NotesApp::updateFullSettings(const AppSettings& settings)
{
    _settings = settings;
    _settings.themeMode = themeModeToText(_themeMode); // the theme mode changes only through its own operations
    rebuildAppearance();
    settingsEdited([this, settings] { updateFullSettings(settings); });
}

void NotesApp::editSettings(std::function<void(AppSettings&)> change)
{
    change(_settings);
    settingsEdited([this, change] { editSettings(change); });
}

void NotesApp::updateWeights(double title, double tag, double body, double pin)
{
    _settings.searchWeightTitle = title;
    _settings.searchWeightTag = tag;
    _settings.searchWeightBody = body;
    _settings.searchWeightPin = pin;
    settingsEdited([=, this] { updateWeights(title, tag, body, pin); });
}

void NotesApp::setEditorFontSize(double size)
{
    _settings.editorFontSize = clampEditorFont(size);
    settingsEdited([this, size] { setEditorFontSize(size); });
}

void NotesApp::settingsEdited(std::function<void()> replay)
{
    if (!_loadDone) {
        _editsBeforeLoad.push_back(std::move(replay));
        return;
    }
    (void)saveAppSettings(); // not awaited: the service keeps the writes in call order
}

void NotesApp::finishLoad()
{
    _loadDone = true;
    const auto edits = std::exchange(_editsBeforeLoad, {});
    for (const auto& edit : edits)
        edit();
    Q_EMIT settingsLoaded();
}

void NotesApp::applyLoaded(const AppSettings& loaded, const nlohmann::ordered_json& ui)
{
    // A key present with anything but a text ends the load there, keeping what was applied.
    auto text = [&](const char* key, std::optional<QString>* out) {
        const auto it = ui.find(key);
        if (it == ui.end() || it->is_null())
            return true;
        if (!it->is_string())
            return false;
        *out = QString::fromStdString(it->get<std::string>());
        return true;
    };
    std::optional<QString> mode, seed, highlight;
    if (!text("mode", &mode))
        return;
    const QString modeText = mode.value_or(loaded.themeMode);
    _settings = loaded;
    _settings.themeMode = modeText;
    _themeMode = themeModeFromText(modeText);
    if (!text("seed", &seed))
        return;
    _seed = parseHex(seed.value_or(QStringLiteral("#5B7553")));
    if (!text("highlight", &highlight))
        return;
    _highlight = parseHex(highlight.value_or(QStringLiteral("#FFEB3B")));
    rebuildAppearance();
    Q_EMIT appearanceChanged();
}

QCoro::Task<void> NotesApp::loadAppSettings()
{
    const std::shared_ptr<bool> alive = _alive;
    SettingsService* service = _settingsService;
    CredentialStore* credentials = _credentials;

    const std::optional<AppSettings> loaded = co_await service->loadApp();
    if (!*alive)
        co_return;
    std::optional<SettingsService::Json> ui;
    if (loaded)
        ui = co_await service->loadUiAndEditor();
    if (!*alive)
        co_return;
    if (loaded && ui)
        applyLoaded(*loaded, *ui);
    finishLoad();
    if (!loaded)
        co_return;

    // Secrets come from the credential store; keys older files kept in clear text move there.
    auto migrate = service->migrateLegacySecrets(*loaded, credentials);
    const SettingsService::SecretMigration migration = co_await migrate;
    if (!*alive)
        co_return;
    const AppSettings& withSecrets = migration.settings;
    _settings.aiApiKey = withSecrets.aiApiKey;
    _settings.aiBackupApiKey = withSecrets.aiBackupApiKey;
    _settings.aiEmbeddingApiKey = withSecrets.aiEmbeddingApiKey;
    _settings.aiAgentApiToken = withSecrets.aiAgentApiToken;
}

QCoro::Task<void> NotesApp::saveAppSettings()
{
    const std::shared_ptr<bool> alive = _alive;
    SettingsService* service = _settingsService;
    const AppSettings snapshot = _settings;
    const SettingsService::Json ui{
        {"mode", themeModeToText(_themeMode).toStdString()},
        {"seed", colorToText(_seed).toStdString()},
        {"highlight", colorToText(_highlight).toStdString()},
    };

    const bool appSaved = co_await service->saveApp(snapshot);
    if (!appSaved)
        co_return; // a failed write is never announced; the change stays in memory
    const bool uiSaved = co_await service->saveUiAndEditor(ui);
    if (!uiSaved || !*alive)
        co_return;
    if (_cancelBroadcast)
        _cancelBroadcast();
    _cancelBroadcast = _startTimer(kSettingsBroadcastDelayMs, [this] {
        _cancelBroadcast = nullptr;
        Q_EMIT settingsChanged();
    });
}

} // namespace zn
