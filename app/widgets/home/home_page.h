#pragma once
#include "config/app_settings.h"
#include "core/home/global_command_handlers.h"
#include "core/home/home_flush.h"
#include "core/home/home_view_state.h"
#include "core/home/step_sequence.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QMenu;
class QShortcut;
class QStackedWidget;

namespace zn {

class AppExitGuard;
class CommandRegistry;
class HomeKeyRouter;
class HomeWorkspace;
class MainViewHost;

// The home page of the main window and the one owner of its state: the full-page screens
// (start-up, vault gate, working screen) with a cross-fade between them, the wide and narrow
// arrangements, the keyboard (global handler, page keys, intents, command shortcuts), the
// global commands and the help dialogs, and the start, background-flush and quit orders.
// What other parts of the program provide arrives through slots (widgets), Hooks
// (operations) and the named steps of the start and stop sequences, filled before start().
class HomePage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCrossFadeMs = 400;
    static constexpr int kUpdateCheckDelayMs = 5000;

    struct Hooks {
        CommandRegistry* registry = nullptr; // default: CommandRegistry::instance()
        // Keyboard.
        std::function<void()> feedActivity;      // every key event counts as activity
        std::function<bool()> isAutoLocked;
        std::function<void()> armClipboardClear; // after Primary+C / Primary+X
        std::function<void()> save;              // Meta+S (Ctrl+S is the save command)
        std::function<void()> focusLibrarySearch;
        std::function<void()> openVault;         // Ctrl+O
        std::function<void()> openTagPalette;    // Ctrl+Shift+T until the command is bound
        std::function<void()> quickReminder;     // Ctrl+Shift+R
        // Global commands: tabs, graph and the operations by command id. The page adds its
        // own (sidebar, focus mode, filter panel, palette, cheat sheet, settings, help, about).
        GlobalCommandHooks commands;
        // Entries of the settings centre, about and user guide.
        std::function<void()> openSettingsDialog; // only with a vault open
        std::function<void()> showAbout;
        std::function<void()> openUserGuide;
        // Lifecycle and quit.
        std::function<void()> saveDirtyNoteForced;
        std::function<void()> flushEditorDrafts;
        std::function<void()> saveNavPrefs;
        std::function<void()> onResumed;
        std::vector<FlushWait> backgroundWaits; // note creations, note writer, primary JSON, ink
        ExitFlushHooks exitFlush;               // hideWindow is the page's own
        std::function<void()> checkForUpdates;  // 5 s after start, when the settings allow
    };

    explicit HomePage(QWidget* parent = nullptr);
    ~HomePage() override; // the stop sequence

    void setHooks(Hooks hooks);
    const Hooks& hooks() const { return _hooks; }
    void setSettings(const AppSettings& settings);
    const AppSettings& settings() const { return _settings; }

    StepSequence& startSteps() { return _startSteps; }
    StepSequence& afterFirstFrameSteps() { return _afterFrameSteps; }
    StepSequence& stopSteps() { return _stopSteps; }
    // Runs the start sequence now and the after-first-frame steps on the next turn.
    void start();
    bool started() const { return _started; }

    // Slots. The page takes ownership; null leaves a placeholder.
    void setScreenWidget(HomeScreen screen, QWidget* widget);
    void setActivityBar(QWidget* bar);
    void setLibraryColumn(QWidget* column);
    void setEditorArea(QWidget* editorArea);
    void setMorePanel(QWidget* panel);
    void setTopicsPane(QWidget* pane);
    void setGraphBuilder(std::function<QWidget*()> builder);
    void setTopicsBuilder(std::function<QWidget*()> builder);

    // Which full-page screen shows.
    void setScreenInputs(const HomeScreenInputs& inputs);
    const HomeScreenInputs& screenInputs() const { return _inputs; }
    HomeScreen currentScreen() const { return _screen; }
    QWidget* screenWidget(HomeScreen screen) const;

    HomeWorkspace* workspace() const { return _workspace; }
    MainViewHost* viewHost() const;
    const HomeViewState& viewState() const { return _view; }
    // Changes the state through `change`, then renders it.
    void updateViewState(const std::function<void(HomeViewState&)>& change);

    // Operations the keys, commands and menus use.
    void setSidebarCollapsed(bool collapsed);
    void toggleFocusMode();
    bool switchMainView(MainView view);
    void openSettingsCenter();
    void showAbout();
    void openHelpPage();
    QWidget* showShortcutCheatsheet();
    QWidget* showWelcomeDialog();
    QWidget* showCommandPalette();
    // The help menu the activity bar offers: user guide, feature tour, keyboard shortcuts,
    // about. Entries whose operation is missing are left out. The caller owns the menu.
    QMenu* buildHelpMenu(QWidget* parent);
    // Binds the global commands and installs the command shortcuts (after the first frame).
    void bindGlobalCommands();

    // The window's close: confirm, flush (asking wait / retry / quit anyway when it fails),
    // then true when the window may be destroyed.
    QCoro::Task<bool> requestClose();
    AppExitGuard& exitGuard();
    // Background flush when the application stops being active.
    void onApplicationStateChanged(Qt::ApplicationState state);
    int backgroundFlushDepth() const;

Q_SIGNALS:
    void viewStateChanged();
    void navPrefsChanged();
    void screenChanged(HomeScreen screen);

private:
    void fillOwnSteps();
    void applyView();
    void showScreen(HomeScreen screen);
    void installIntentShortcuts();
    GlobalCommandHooks commandHooks();
    CommandRegistry& registry() const;
    QCoro::Task<FlushOutcome> flushForExit(bool longerWait);

    Hooks _hooks;
    AppSettings _settings;
    HomeViewState _view;
    HomeScreenInputs _inputs;
    HomeScreen _screen = HomeScreen::mainContent;
    QStackedWidget* _screens = nullptr;
    std::map<HomeScreen, QWidget*> _screenWidgets;
    HomeWorkspace* _workspace = nullptr;
    HomeKeyRouter* _keyRouter = nullptr;
    QList<QShortcut*> _commandShortcuts;
    QList<QShortcut*> _intentShortcuts;
    std::unique_ptr<AppExitGuard> _exitGuard;
    std::shared_ptr<BackgroundFlushCoordinator> _backgroundFlush;
    QMetaObject::Connection _lifecycleConnection;
    StepSequence _startSteps;
    StepSequence _afterFrameSteps;
    StepSequence _stopSteps;
    bool _started = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace zn
