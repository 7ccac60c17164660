#include "widgets/home/home_page.h"

#include "core/app_exit_guard.h"
#include "core/commands/command_registry.h"
#include "l10n/s.h"
#include "utils/log_categories.h"
#include "widgets/commands/command_shortcuts.h"
#include "widgets/dialogs/exit_guard_dialogs.h"
#include "widgets/home/command_palette.h"
#include "widgets/home/home_key_router.h"
#include "widgets/home/home_workspace.h"
#include "widgets/home/main_view_host.h"
#include "widgets/home/shortcut_cheatsheet.h"
#include "widgets/home/welcome_dialog.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <set>

namespace zn {
namespace {

void call(const std::function<void()>& f)
{
    if (f)
        f();
}

constexpr HomeScreen kScreens[] = {HomeScreen::startupUnlock, HomeScreen::startupSplash, HomeScreen::vaultSwitching,
                                   HomeScreen::autoLocked,    HomeScreen::vaultGate,     HomeScreen::mainContent};

QWidget* placeholder(HomeScreen screen)
{
    auto* w = new QWidget;
    w->setObjectName(homeScreenKey(screen));
    return w;
}

// Runs detached; the coordinator stays alive through its own copy of the pointer.
QCoro::Task<void> runBackgroundFlush(std::shared_ptr<BackgroundFlushCoordinator> coordinator,
                                     std::vector<FlushWait> waits)
{
    QCoro::Task<void> flushing = coordinator->flush(std::move(waits));
    co_await flushing;
}

QCoro::Task<FlushOutcome> nothingToFlush() { co_return FlushOutcome{}; }

} // namespace

HomePage::HomePage(QWidget* parent)
    : QWidget(parent)
    , _startSteps(homeStartStepNames())
    , _afterFrameSteps(homeAfterFirstFrameStepNames())
    , _stopSteps(homeStopStepNames())
{
    setObjectName(QStringLiteral("HomePage"));
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _screens = new QStackedWidget(this);
    layout->addWidget(_screens);
    _workspace = new HomeWorkspace(&_view, this);
    for (HomeScreen screen : kScreens) {
        QWidget* w = screen == HomeScreen::mainContent ? _workspace : placeholder(screen);
        _screenWidgets[screen] = w;
        _screens->addWidget(w);
    }
    connect(_workspace, &HomeWorkspace::stateChanged, this, &HomePage::viewStateChanged);
    connect(_workspace, &HomeWorkspace::navPrefsChanged, this, [this] {
        call(_hooks.saveNavPrefs);
        Q_EMIT navPrefsChanged();
    });
    _backgroundFlush = std::make_shared<BackgroundFlushCoordinator>();
    _screen = selectHomeScreen(_inputs);
    _screens->setCurrentWidget(_screenWidgets[_screen]);
    fillOwnSteps();
}

HomePage::~HomePage()
{
    *_alive = false;
    _stopSteps.run();
}

void HomePage::setHooks(Hooks hooks) { _hooks = std::move(hooks); }

void HomePage::setSettings(const AppSettings& settings) { _settings = settings; }

CommandRegistry& HomePage::registry() const
{
    return _hooks.registry ? *_hooks.registry : CommandRegistry::instance();
}

void HomePage::fillOwnSteps()
{
    _startSteps.fill(QStringLiteral("navDefaults"), [this] {
        _view.navDimension = NavDimension::all;
        _view.listMode = ListMode::titles;
    });
    _startSteps.fill(QStringLiteral("lifecycleObserver"), [this] {
        _lifecycleConnection = connect(qApp, &QGuiApplication::applicationStateChanged, this,
                                       &HomePage::onApplicationStateChanged);
    });
    _startSteps.fill(QStringLiteral("updateCheckDelay"), [this] {
        QTimer::singleShot(kUpdateCheckDelayMs, this, [this] {
            if (_settings.autoCheckUpdates)
                call(_hooks.checkForUpdates);
        });
    });
    _startSteps.fill(QStringLiteral("globalKeyHandler"), [this] {
        HomeKeyRouter::Hooks keys;
        keys.feedActivity = [this] { call(_hooks.feedActivity); };
        keys.isAutoLocked = [this] { return _hooks.isAutoLocked && _hooks.isAutoLocked(); };
        keys.toggleSidebar = [this] { setSidebarCollapsed(!_view.sidebarCollapsed); };
        keys.armClipboardClear = [this] { call(_hooks.armClipboardClear); };
        keys.multiTabWithTabs = [this] {
            return _settings.enableMultiTab && _hooks.commands.tabCount && _hooks.commands.tabCount() > 0;
        };
        keys.nextTab = [this] { call(globalCommandHandler(QStringLiteral("tab.next"), _hooks.commands)); };
        keys.previousTab = [this] { call(globalCommandHandler(QStringLiteral("tab.previous"), _hooks.commands)); };
        keys.closeTab = [this] { call(globalCommandHandler(QStringLiteral("tab.close"), _hooks.commands)); };
        keys.toggleFocusMode = [this] { toggleFocusMode(); };
        _keyRouter = new HomeKeyRouter(this, std::move(keys));
        installIntentShortcuts();
    });
    _afterFrameSteps.fill(QStringLiteral("bindCommands"), [this] { bindGlobalCommands(); });

    _stopSteps.fill(QStringLiteral("removeObservers"), [this] {
        disconnect(_lifecycleConnection);
        delete _keyRouter;
        _keyRouter = nullptr;
    });
}

void HomePage::start()
{
    if (_started)
        return;
    _started = true;
    const bool bootstrapSupplied = _afterFrameSteps.isFilled(QStringLiteral("bootstrap"));
    _startSteps.run();
    applyView();
    std::weak_ptr<bool> alive = _alive;
    QTimer::singleShot(0, this, [this, alive, bootstrapSupplied] {
        if (alive.expired())
            return;
        if (!bootstrapSupplied) {
            // Nothing to restore at launch: start-up is over at once.
            HomeScreenInputs inputs = _inputs;
            inputs.bootstrapping = false;
            setScreenInputs(inputs);
        }
        _afterFrameSteps.run();
    });
}

void HomePage::setScreenWidget(HomeScreen screen, QWidget* widget)
{
    if (screen == HomeScreen::mainContent)
        return;
    QWidget* old = _screenWidgets[screen];
    QWidget* next = widget ? widget : placeholder(screen);
    const int at = _screens->indexOf(old);
    _screens->insertWidget(at, next);
    _screens->removeWidget(old);
    delete old;
    _screenWidgets[screen] = next;
    if (_screen == screen)
        _screens->setCurrentWidget(next);
}

QWidget* HomePage::screenWidget(HomeScreen screen) const { return _screenWidgets.at(screen); }

void HomePage::setActivityBar(QWidget* bar) { _workspace->setActivityBar(bar); }
void HomePage::setLibraryColumn(QWidget* column) { _workspace->setLibraryColumn(column); }
void HomePage::setEditorArea(QWidget* editorArea) { _workspace->viewHost()->setEditorArea(editorArea); }
void HomePage::setMorePanel(QWidget* panel) { _workspace->setMorePanel(panel); }
void HomePage::setTopicsPane(QWidget* pane) { _workspace->setTopicsPane(pane); }
void HomePage::setGraphBuilder(std::function<QWidget*()> builder)
{
    _workspace->viewHost()->setGraphBuilder(std::move(builder));
}
void HomePage::setTopicsBuilder(std::function<QWidget*()> builder)
{
    _workspace->viewHost()->setTopicsBuilder(std::move(builder));
}

MainViewHost* HomePage::viewHost() const { return _workspace->viewHost(); }

void HomePage::setScreenInputs(const HomeScreenInputs& inputs)
{
    const bool vaultBoundary = inputs.vaultOpen != _inputs.vaultOpen || inputs.autoLocked != _inputs.autoLocked;
    _inputs = inputs;
    if (vaultBoundary)
        _view.resetForVaultBoundary();
    showScreen(selectHomeScreen(inputs));
    applyView();
}

void HomePage::showScreen(HomeScreen screen)
{
    if (screen == _screen)
        return;
    QWidget* next = _screenWidgets[screen];
    if (isVisible() && _screens->currentWidget()) {
        // Cross-fade: the old screen's picture fades out over the new one.
        auto* ghost = new QLabel(this);
        ghost->setObjectName(QStringLiteral("ScreenCrossFade"));
        ghost->setPixmap(_screens->currentWidget()->grab());
        ghost->setGeometry(_screens->geometry());
        ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* effect = new QGraphicsOpacityEffect(ghost);
        ghost->setGraphicsEffect(effect);
        auto* fade = new QPropertyAnimation(effect, "opacity", ghost);
        fade->setDuration(kCrossFadeMs);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        fade->setEasingCurve(QEasingCurve::InCubic);
        connect(fade, &QPropertyAnimation::finished, ghost, &QObject::deleteLater);
        ghost->show();
        ghost->raise();
        fade->start();
    }
    _screen = screen;
    _screens->setCurrentWidget(next);
    Q_EMIT screenChanged(screen);
}

void HomePage::applyView() { _workspace->sync(); }

void HomePage::updateViewState(const std::function<void(HomeViewState&)>& change)
{
    change(_view);
    applyView();
    Q_EMIT viewStateChanged();
}

void HomePage::setSidebarCollapsed(bool collapsed)
{
    updateViewState([collapsed](HomeViewState& s) { s.sidebarCollapsed = collapsed; });
    call(_hooks.saveNavPrefs);
}

void HomePage::toggleFocusMode()
{
    updateViewState([](HomeViewState& s) { s.toggleFocusMode(); });
}

bool HomePage::switchMainView(MainView view)
{
    bool changed = false;
    updateViewState([&](HomeViewState& s) { changed = s.switchMainView(view, _inputs.vaultOpen); });
    return changed;
}

void HomePage::openSettingsCenter()
{
    if (!_inputs.vaultOpen) {
        auto* box = new QMessageBox(QMessageBox::NoIcon, S::tr(QStringLiteral("Hint"), QStringLiteral("提示")),
                                    S::tr(QStringLiteral("Please open a vault first"), QStringLiteral("请先打开一个笔记库")),
                                    QMessageBox::NoButton, this);
        box->setObjectName(QStringLiteral("OpenVaultFirstHint"));
        box->addButton(S::tr(QStringLiteral("OK"), QStringLiteral("确定")), QMessageBox::AcceptRole);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return;
    }
    call(_hooks.openSettingsDialog);
}

void HomePage::showAbout() { call(_hooks.showAbout); }
void HomePage::openHelpPage() { call(_hooks.openUserGuide); }
QWidget* HomePage::showShortcutCheatsheet() { return zn::showShortcutCheatsheet(this, registry()); }
QWidget* HomePage::showWelcomeDialog() { return zn::showWelcomeDialog(this); }
QWidget* HomePage::showCommandPalette() { return zn::showCommandPalette(this, registry()); }

QMenu* HomePage::buildHelpMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("HelpMenu"));
    if (_hooks.openUserGuide)
        menu->addAction(S::tr(QStringLiteral("User Guide"), QStringLiteral("用户手册")), this, [this] { openHelpPage(); });
    menu->addAction(S::tr(QStringLiteral("Feature Tour"), QStringLiteral("功能导览")), this,
                    [this] { showWelcomeDialog(); });
    menu->addAction(S::tr(QStringLiteral("Keyboard Shortcuts"), QStringLiteral("快捷键速查")), this,
                    [this] { showShortcutCheatsheet(); });
    if (_hooks.showAbout)
        menu->addAction(S::tr(QStringLiteral("About"), QStringLiteral("关于")), this, [this] { showAbout(); });
    return menu;
}

GlobalCommandHooks HomePage::commandHooks()
{
    GlobalCommandHooks hooks = _hooks.commands;
    if (!hooks.isNarrowLayout)
        hooks.isNarrowLayout = [this] { return _view.isNarrowLayout; };
    if (!hooks.showGraphView)
        hooks.showGraphView = [this] { switchMainView(MainView::graph); };
    auto own = [&hooks](const char* id, std::function<void()> action) {
        const QString key = QString::fromLatin1(id);
        if (!hooks.actions.contains(key))
            hooks.actions.insert(key, std::move(action));
    };
    own("view.toggleSidebar", [this] { setSidebarCollapsed(!_view.sidebarCollapsed); });
    own("view.toggleFocusMode", [this] { toggleFocusMode(); });
    own("view.toggleFilterPanel", [this] { updateViewState([](HomeViewState& s) { s.toggleFilterPanel(); }); });
    own("help.commandPalette", [this] { showCommandPalette(); });
    own("help.shortcuts", [this] { showShortcutCheatsheet(); });
    own("app.settings", [this] { openSettingsCenter(); });
    if (_hooks.openUserGuide)
        own("help.userGuide", [this] { openHelpPage(); });
    if (_hooks.showAbout)
        own("help.about", [this] { showAbout(); });
    if (_hooks.openTagPalette)
        own("tag.addToNote", _hooks.openTagPalette);
    return hooks;
}

void HomePage::bindGlobalCommands()
{
    bindGlobalCommandHandlers(registry(), commandHooks());
    _commandShortcuts = installCommandShortcuts(this, registry(), _commandShortcuts);
    installIntentShortcuts();
}

void HomePage::installIntentShortcuts()
{
    qDeleteAll(_intentShortcuts);
    _intentShortcuts.clear();
    // Keys a bound command answers stay with the command; two shortcuts on one key would
    // cancel each other.
    std::set<QKeySequence> taken;
    for (const auto& [activator, handler] : registry().buildShortcutBindings())
        taken.insert(activator.toKeySequence());

    auto openSearchActivity = [this] {
        updateViewState([](HomeViewState& s) {
            s.activity = ActivityItem::library;
            s.sidebarCollapsed = false;
            s.searchBarHidden = false;
            s.switchToDimension(NavDimension::all);
        });
        call(_hooks.focusLibrarySearch);
        call(_hooks.saveNavPrefs);
    };
    auto focusSearch = [this] {
        if (_view.searchBarHidden) {
            updateViewState([](HomeViewState& s) { s.searchBarHidden = false; });
            call(_hooks.saveNavPrefs);
        }
        call(_hooks.focusLibrarySearch);
    };
    const std::vector<std::pair<QStringList, std::function<void()>>> intents{
        {{"Ctrl+S", "Meta+S"}, [this] { call(_hooks.save); }},
        {{"Ctrl+P", "Meta+P"}, openSearchActivity},
        {{"Ctrl+F", "Meta+F"}, focusSearch},
        {{"Ctrl+O", "Meta+O"}, [this] { call(_hooks.openVault); }},
        {{"Ctrl+Shift+B", "Meta+Shift+B"}, [this] { setSidebarCollapsed(!_view.sidebarCollapsed); }},
        {{"F11", "Ctrl+Shift+F", "Meta+Shift+F"}, [this] { toggleFocusMode(); }},
        {{"Ctrl+Shift+T", "Meta+Shift+T"}, [this] { call(_hooks.openTagPalette); }},
        {{"Ctrl+Shift+P", "Meta+Shift+P"}, [this] { showCommandPalette(); }},
        {{"Ctrl+Shift+R", "Meta+Shift+R"}, [this] { call(_hooks.quickReminder); }},
    };
    for (const auto& [keys, handler] : intents) {
        for (const QString& text : keys) {
            const QKeySequence sequence = KeyActivator::parse(text).toKeySequence();
            if (taken.contains(sequence))
                continue;
            auto* shortcut = new QShortcut(sequence, this);
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
            shortcut->setAutoRepeat(false);
            connect(shortcut, &QShortcut::activated, this, handler);
            _intentShortcuts << shortcut;
        }
    }
}

AppExitGuard& HomePage::exitGuard()
{
    if (!_exitGuard) {
        QPointer<HomePage> self(this);
        AppExitGuard::Operations ops =
            exitGuardOperations(window(), [self](bool longerWait) {
                if (!self)
                    return nothingToFlush();
                return self->flushForExit(longerWait);
            });
        // The window was hidden for the flush: bring it back before asking about a failure.
        auto ask = ops.askAfterFailedFlush;
        ops.askAfterFailedFlush = [self, ask](FlushOutcome outcome) {
            if (self)
                self->window()->show();
            return ask(std::move(outcome));
        };
        _exitGuard = std::make_unique<AppExitGuard>(std::move(ops));
    }
    return *_exitGuard;
}

QCoro::Task<FlushOutcome> HomePage::flushForExit(bool longerWait)
{
    ExitFlushHooks hooks = _hooks.exitFlush;
    QPointer<QWidget> win(window());
    hooks.hideWindow = [win] {
        if (win)
            win->hide();
    };
    return flushBeforeExit(std::move(hooks), longerWait ? kExitFlushLongerWaitMs : kExitFlushTimeoutMs);
}

QCoro::Task<bool> HomePage::requestClose()
{
    QPointer<HomePage> self(this);
    QCoro::Task<ExitDecision> deciding = exitGuard().onExitRequested();
    const ExitDecision decision = co_await deciding;
    if (decision == ExitDecision::exit)
        co_return true;
    if (self && !self->window()->isVisible())
        self->window()->show(); // the user stays: the window the flush hid comes back
    co_return false;
}

void HomePage::onApplicationStateChanged(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationInactive || state == Qt::ApplicationSuspended) {
        call(_hooks.saveDirtyNoteForced);
        call(_hooks.flushEditorDrafts);
        QCoro::Task<void> flushing = runBackgroundFlush(_backgroundFlush, _hooks.backgroundWaits);
        call(_hooks.saveNavPrefs);
    } else if (state == Qt::ApplicationActive) {
        call(_hooks.onResumed);
    }
}

int HomePage::backgroundFlushDepth() const { return _backgroundFlush->depth(); }

} // namespace zn
