#include "main/notes_app.h"

#include "core/commands/command_registry.h"
#include "core/commands/command_tables.h"
#include "l10n/s.h"
#include "main/editor_history_wiring.h"
#include "main/home_chrome_wiring.h"
#include "main/home_vault_flow.h"
#include "main/library_nav_prefs.h"
#include "main/theme_applier.h"
#include "main/vault_screens_wiring.h"
#include "services/session/vault_session.h"
#include "services/notes/note_service.h"
#include "widgets/editor_pane/editor_pane.h"
#include "widgets/home/home_page.h"
#include "widgets/library/library_sidebar.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QVBoxLayout>

namespace zn {

NotesApp::NotesApp(QWidget* parent)
    : NotesApp(Services{}, parent)
{
}

NotesApp::NotesApp(Services services, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("NotesApp"));
    setAutoFillBackground(true);
    // The palette and the global shortcuts read the commands from the shared registry; the
    // first window fills it, later ones keep the handlers bound to it.
    if (CommandRegistry::instance().allCommands().empty())
        initializeCommands();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _homePage = new HomePage(this);
    _homePage->startSteps().fill(QStringLiteral("adoptSettings"), [this] { _homePage->setSettings(_settings); });
    layout->addWidget(_homePage);
    if (services.openVaults) {
        HomeVaultFlow::Deps flow;
        flow.page = _homePage;
        flow.settings = [this] { return _settings; };
        flow.settingsService = services.settings;
        flow.colorScheme = [this] { return theme().scheme; };
        flow.editSettings = [this](std::function<void(AppSettings&)> change) { editSettings(std::move(change)); };
        _vaultFlow = new HomeVaultFlow(std::move(flow), this);
        connect(_vaultFlow, &HomeVaultFlow::notice, this, &NotesApp::notice);
        _gateLanguage = S::language();
        wireHomeHooks();
        // The launch opens the last vault once the settings say which one and how.
        _homePage->afterFirstFrameSteps().fill(QStringLiteral("bootstrap"), [this] {
            if (_loadDone) {
                _vaultFlow->start();
                return;
            }
            auto once = std::make_shared<QMetaObject::Connection>();
            *once = connect(this, &NotesApp::settingsLoaded, this, [this, once] {
                disconnect(*once);
                _vaultFlow->start();
            });
        });
    }

    rebuildAppearance();
    initSettings(std::move(services));
    if (_vaultFlow && _vaultFlow->library()) {
        LibraryNavPrefs* navPrefs = installLibraryNavPrefs(_settingsService, _homePage, _vaultFlow->library(), this);
        QMetaObject::invokeMethod(navPrefs, &LibraryNavPrefs::start, Qt::QueuedConnection);
    }
    _homePage->start();
}

bool NotesApp::isDark() const
{
    if (_themeMode == ThemeMode::dark)
        return true;
    if (_themeMode == ThemeMode::light)
        return false;
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

void NotesApp::toggleThemeMode() { setThemeMode(nextThemeMode(_themeMode)); }

void NotesApp::setThemeMode(ThemeMode mode)
{
    _themeMode = mode;
    _settings.themeMode = themeModeToText(mode);
    rebuildAppearance();
    Q_EMIT appearanceChanged();
    settingsEdited([this, mode] { setThemeMode(mode); });
}

void NotesApp::pickSeed(quint32 argb)
{
    _seed = argb;
    rebuildAppearance();
    Q_EMIT appearanceChanged();
    settingsEdited([this, argb] { pickSeed(argb); });
}

void NotesApp::pickHighlight(quint32 argb)
{
    _highlight = argb;
    Q_EMIT appearanceChanged();
    settingsEdited([this, argb] { pickHighlight(argb); });
}

KXThemeData NotesApp::theme() const
{
    return isDark() ? KXTheme::getDarkTheme(_seed) : KXTheme::getLightTheme(_seed);
}

void NotesApp::rebuildAppearance()
{
    // Every rebuild follows the requested language, as the settings' locale may have changed.
    S::setLanguage(interfaceLanguage(_settings.locale, QLocale::system()));
    if (_homePage)
        _homePage->setSettings(_settings);
    if (_vaultFlow && S::language() != _gateLanguage) {
        _gateLanguage = S::language();
        _vaultFlow->refreshGate();
    }
    const KXThemeData t = theme();
    // The style sheet resets the palette of every widget it polishes to the application's,
    // so the theme is the application's palette too (dialogs and nested views follow it);
    // it must be in place before the style sheet polishes.
    QApplication::setPalette(themePalette(t));
    setPalette(themePalette(t));
    setFont(themeFont(t, QGuiApplication::font()));
    setStyleSheet(themeStyleSheet(t));
}

namespace {

// Quitting waits for the open note first, then for every note write still queued; a note
// that cannot be stored makes the quit ask instead of exiting as if all were saved.
QCoro::Task<void> flushNotesForExit(QPointer<HomeVaultFlow> flow)
{
    if (flow) {
        auto pane = flow->flushEditor();
        const PaneFlushStatus status = co_await pane;
        if (status == PaneFlushStatus::failed)
            throw std::runtime_error(flow && flow->editorPane() ? flow->editorPane()->lastSaveError().toStdString()
                                                                : std::string("the open note was not saved"));
    }
    auto barrier = NoteService::instance().flushAllPrimaryJsonBarrier();
    if (!co_await barrier)
        throw std::runtime_error("some notes could not be written");
}

} // namespace

void NotesApp::wireHomeHooks()
{
    HomePage::Hooks hooks = _homePage->hooks();
    QPointer<HomeVaultFlow> flow = _vaultFlow;
    hooks.openVault = [flow] {
        if (flow)
            flow->chooseVault();
    };
    hooks.focusLibrarySearch = [flow] {
        if (flow && flow->library())
            flow->library()->searchField()->setFocus(Qt::ShortcutFocusReason);
    };
    hooks.commands.hasCurrentNote = [flow] { return flow && flow->openNoteId().has_value(); };
    hooks.commands.tabCount = [flow] { return flow ? flow->tabs()->tabs().count() : 0; };
    hooks.commands.activeTabIndex = [flow] { return flow ? flow->tabs()->tabs().activeIndex() : 0; };
    hooks.commands.switchToTab = [flow](int i) {
        if (flow)
            flow->tabs()->switchToTab(i);
    };
    hooks.commands.closeTab = [flow](int i) {
        if (flow)
            flow->tabs()->closeTab(i);
    };
    hooks.commands.actions.insert(QStringLiteral("file.newNote"), [flow] {
        if (flow)
            flow->createNote();
    });
    hooks.commands.actions.insert(QStringLiteral("file.save"), [flow] {
        if (flow)
            flow->flushEditor();
    });
    hooks.flushEditorDrafts = [flow] {
        if (flow && flow->editorPane())
            flow->editorPane()->flushSaveChain();
    };
    hooks.exitFlush.primaryJsonBarrier = [flow] { return flushNotesForExit(flow); };
    if (flow)
        flow->screens()->addCommands(hooks.commands);
    hooks.isAutoLocked = [flow] { return flow && flow->session()->state() == VaultSession::State::autoLocked; };
    wireChromeHooks(hooks, flow);
    wireEditorHistoryHooks(hooks, flow);
    _homePage->setHooks(std::move(hooks));
}

} // namespace zn
