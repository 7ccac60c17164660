#include "main/home_vault_flow.h"

#include "config/app_settings.h"
#include "config/settings_service.h"
#include "core/home/home_view_state.h"
#include "l10n/s.h"
#include "main/editor_attachment_wiring.h"
#include "main/editor_command_wiring.h"
#include "main/editor_completion_wiring.h"
#include "main/editor_edge_handle_wiring.h"
#include "main/focus_fade_wiring.h"
#include "models/note_entry.h"
#include "services/derived/derived_service.h"
#include "services/derived/derived_vault_ops.h"
#include "services/library/library_actions.h"
#include "services/library/library_files.h"
#include "utils/worker.h"
#include "services/library/library_scan.h"
#include "services/library/note_list_model.h"
#include "services/links/note_resolver.h"
#include "services/notes/note_service.h"
#include "services/session/vault_session.h"
#include "services/vault/encrypted_repo.h"
#include "services/vault/note_history_service.h"
#include "services/vault/vault_paths.h"
#include "services/vaults/vault_registry.h"
#include "utils/log_categories.h"
#include "services/vault/index_record.h"
#include "main/appearance.h"
#include "main/vault_screens_wiring.h"
#include "services/vaults/demo_vault_installer.h"
#include "main/home_note_actions.h"
#include "main/home_chrome_wiring.h"
#include "main/home_knowledge_wiring.h"
#include "main/home_tags_wiring.h"
#include "main/home_side_panels.h"
#include "theme/theme_config.h"
#include "widgets/chrome/editor/editor_empty_state.h"
#include "widgets/chrome/note_menu/note_menu_callbacks.h"
#include "widgets/dialogs/master_password_dialog.h"
#include "widgets/editor_pane/editor_pane.h"
#include "widgets/home/home_page.h"
#include "widgets/tabs/tab_workspace.h"
#include "widgets/library/library_sidebar.h"
#include "widgets/vault/open_vault_dialog.h"
#include "widgets/vault/vault_gate_screens.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace zn {

namespace {

QCoro::Task<void> finishedTask() { co_return; }

// One answer of a password prompt, delivered once.
class PromptAnswer : public QObject {
    Q_OBJECT
public:
    std::optional<QString> value;
    void give(std::optional<QString> answer)
    {
        if (_given)
            return;
        _given = true;
        value = std::move(answer);
        Q_EMIT answered();
    }
Q_SIGNALS:
    void answered();

private:
    bool _given = false;
};

QCoro::Task<std::pair<QString, QStringList>> loadGateValues(SettingsService* settings, QString defaultRoot)
{
    VaultRegistry registry(settings);
    auto recents = registry.listRecent();
    QStringList paths = co_await recents;
    co_return std::pair<QString, QStringList>{defaultRoot, paths};
}

QCoro::Task<void> recordVaultOpened(SettingsService* settings, QString path)
{
    VaultRegistry registry(settings);
    auto add = registry.addRecent(path);
    co_await add;
    auto last = registry.setLastUsed(path);
    co_await last;
}

QString documentsRoot()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A new vault's folder must have an existing parent: without a documents folder, home.
    return docs.isEmpty() || !QFileInfo(docs).isDir() ? QDir::homePath() : docs;
}

} // namespace

HomeVaultFlow::HomeVaultFlow(Deps deps, QObject* parent)
    : QObject(parent)
    , _deps(std::move(deps))
{
    if (_deps.defaultVaultRoot.isEmpty())
        _deps.defaultVaultRoot = documentsRoot();
    _session = _deps.session;
    if (!_session) {
        VaultSession::Deps sd;
        sd.prompter = this;
        sd.settings = _deps.settings;
        sd.lastUsedVault = [this] { return _lastUsed; };
        SettingsService* settings = _deps.settingsService;
        sd.recordOpened = [settings](const QString& path) { recordVaultOpened(settings, path); };
        _ownSession = std::make_unique<VaultSession>(std::move(sd));
        _session = _ownSession.get();
    }
    connect(_session, &VaultSession::stateChanged, this, [this] { onSessionState(); });
    clearRichCopyOnVaultChanges(_session);
    connect(_session, &VaultSession::notice, this, &HomeVaultFlow::notice);
    connect(_session, &VaultSession::vaultOpened, this, [this](const QString& path) { onVaultOpened(path); });
    connect(_session, &VaultSession::vaultClosed, this, [this] { onVaultClosed(); });
    connect(_session, &VaultSession::entering, this, [this](const QString& label, bool switching) {
        _deps.page->setScreenWidget(HomeScreen::vaultSwitching,
                                    new VaultSwitchingSplash(switching ? VaultEnteredKind::switched
                                                                       : VaultEnteredKind::opened,
                                                             label));
    });

    _model = new NoteListModel(this);
    installEditorCompletion(_deps.page, _model);
    _sidebar = new LibrarySidebar(_model);
    _sidebar->setChinese(S::isZh());
    connect(_sidebar, &LibrarySidebar::noteActivated, this, [this](const QString& id) { openNote(id); });
    connect(_sidebar, &LibrarySidebar::newNoteRequested, this, [this] { createNote(); });
    _noteActions = new HomeNoteActions(this, this);
    connect(_sidebar, &LibrarySidebar::message, this, &HomeVaultFlow::notice);
    connect(_sidebar, &LibrarySidebar::contextMenuRequested, this, [this](const QPoint& at, const QStringList& ids) {
        _noteActions->showMenu(at, ids);
    });
    _deps.page->setLibraryColumn(_sidebar);
    new HomeTagsWiring(this); // the vault's tags and the library's tag views
    new HomeKnowledgeWiring(this); // the vault's wiki-link index

    _tabs = makeEditorArea();
    _side = new HomeSidePanels(sidePanelDepsFor(this, _deps.settings, _deps.colorScheme, _deps.page), this);
    _deps.page->setEditorArea(_side->wrap(_tabs));
    // The outline and link panels follow whichever tab is current.
    // A tab whose pane is still to be made reports it through activePaneChanged; passing
    // no pane here would reset the panel's chosen tab in between.
    connect(_tabs, &TabWorkspace::currentNoteChanged, this, [this] {
        if (EditorPane* pane = editorPane())
            _side->setPane(pane);
    });
    connect(_tabs, &TabWorkspace::activePaneChanged, this, [this](EditorPane* pane) { _side->setPane(pane); });
    wireFocusScrollFade(_deps.page, _tabs);
    new EditorEdgeHandleWiring(this, _deps.settings, _deps.editSettings);

    _deps.page->setScreenWidget(HomeScreen::startupSplash, new StartupSplash);
    _screens = new VaultScreensWiring(this);
    _noteActions->hooks().extend = [self = QPointer<HomeVaultFlow>(this)](NoteMenuCallbacks& c) {
        c.onMoveToVault = [self](NoteRef note) {
            return self ? self->_screens->transferNote(note->id(), VaultTransferMode::move) : finishedTask();
        };
        c.onCopyToVault = [self](NoteRef note) {
            return self ? self->_screens->transferNote(note->id(), VaultTransferMode::copy) : finishedTask();
        };
    };
    // A locked vault shows nothing of its notes until it is unlocked again.
    connect(_session, &VaultSession::autoLocked, this, [this] { releaseVaultViews(); });
    buildGate();
    bindEditorCommandsToActivePane([flow = QPointer<HomeVaultFlow>(this)]() -> EditorPane* {
        return flow ? flow->editorPane() : nullptr;
    });
}

HomeVaultFlow::~HomeVaultFlow()
{
    *_alive = false;
    disconnect(_session, nullptr, this, nullptr);
}

std::optional<QString> HomeVaultFlow::openNoteId() const
{
    return _tabs->currentNoteId();
}

EditorPane* HomeVaultFlow::editorPane() const { return _tabs->activePane(); }

QWidget* HomeVaultFlow::dialogParent() const { return _deps.page->window(); }

void HomeVaultFlow::buildGate()
{
    VaultWelcomeScreen::Config welcome;
    welcome.settings = _deps.settingsService;
    welcome.onCreate = [this](CreateVaultResult result) { createVaultAt(result.path, result.name); };
    welcome.onOpenOther = [this] { chooseVault(); };
    welcome.onOpenRecent = [this](QString path) { openVaultFolder(path); };
    if (DemoVaultInstaller::isAvailable())
        welcome.onOpenExample = [this] { _screens->installExample(); };
    SettingsService* settings = _deps.settingsService;
    const QString root = _deps.defaultVaultRoot;
    auto* gate = new VaultGate(/*fullScreen=*/true, [settings, root] { return loadGateValues(settings, root); },
                               std::move(welcome));
    gate->setObjectName(QStringLiteral("VaultGate"));
    _deps.page->setScreenWidget(HomeScreen::vaultGate, gate);
}

void HomeVaultFlow::refreshGate()
{
    buildGate();
    if (_sidebar)
        _sidebar->setChinese(S::isZh());
}

QCoro::Task<void> HomeVaultFlow::start()
{
    const std::shared_ptr<bool> alive = _alive;
    VaultRegistry registry(_deps.settingsService);
    auto last = registry.lastUsedOrNull();
    std::optional<QString> lastUsed = co_await last;
    if (!*alive)
        co_return; // the window went while the settings were read
    _lastUsed = std::move(lastUsed);
    auto boot = _session->bootstrapOnLaunch();
    co_await boot;
    if (*alive)
        applyScreens();
}

void HomeVaultFlow::onSessionState() { applyScreens(); }

void HomeVaultFlow::applyScreens()
{
    const VaultSession::State state = _session->state();
    HomeScreenInputs inputs;
    inputs.startupPasswordPending = _startupPrompt;
    inputs.bootstrapping = state == VaultSession::State::bootstrapping;
    inputs.vaultOpen = state == VaultSession::State::open;
    inputs.vaultSwitching = state == VaultSession::State::switching;
    inputs.switchingLabelKnown = true;
    inputs.autoLocked = state == VaultSession::State::autoLocked;
    _deps.page->setScreenInputs(inputs);
}

QCoro::Task<bool> HomeVaultFlow::leaveOpenNote()
{
    const std::shared_ptr<bool> alive = _alive;
    // Every tab's note is stored and closed while its own vault is still the one installed.
    auto close = _tabs->closeAll();
    const bool closed = co_await close;
    if (!*alive)
        co_return false;
    if (!closed) {
        Q_EMIT notice(S::tr(QStringLiteral("The open note could not be saved; the vault was not switched."),
                            QStringLiteral("当前笔记无法保存，未切换笔记库。")));
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> HomeVaultFlow::openVaultFolder(QString folder)
{
    const std::shared_ptr<bool> alive = _alive;
    auto leave = leaveOpenNote();
    if (!co_await leave)
        co_return false;
    const bool anyOpen = _session->state() == VaultSession::State::open;
    auto open = anyOpen ? _session->switchToVault(folder) : _session->reinitForVault(folder);
    const bool opened = co_await open;
    if (*alive && !opened && !_session->lastError().isEmpty())
        Q_EMIT notice(_session->lastError());
    co_return opened;
}

QCoro::Task<bool> HomeVaultFlow::createVaultAt(QString folder, QString label)
{
    auto leave = leaveOpenNote();
    if (!co_await leave)
        co_return false;
    auto create = _session->createVault(folder, label);
    const bool created = co_await create;
    co_return created;
}

QCoro::Task<bool> HomeVaultFlow::openWithPassword(QString folder, QString password)
{
    const std::shared_ptr<bool> alive = _alive;
    auto leave = leaveOpenNote();
    if (!co_await leave)
        co_return false;
    // An open still running (the one whose prompt handed over to a reset) must not take
    // the password meant for this one.
    while (*alive && _session->isOpening()) {
        auto finished = qCoro(_session, &VaultSession::reinitFinished);
        co_await finished;
    }
    if (!*alive)
        co_return false;
    _session->setSessionPassword(folder, password);
    auto open = _session->reinitForVault(folder);
    const bool opened = co_await open;
    if (*alive && !opened && !_session->lastError().isEmpty())
        Q_EMIT notice(_session->lastError());
    co_return opened;
}

QCoro::Task<void> HomeVaultFlow::dropOpenNotes(QStringList ids)
{
    const QPointer<TabWorkspace> tabs = _tabs;
    for (const QString& id : ids) {
        if (!tabs)
            co_return;
        auto drop = tabs->dropNote(id);
        co_await drop;
    }
}

void HomeVaultFlow::closeNoteIfOpen(const QString& id)
{
    // The note left this vault: its tab goes, current or not, without a question.
    _tabs->dropNote(id);
}

QCoro::Task<void> HomeVaultFlow::chooseVault()
{
    const std::shared_ptr<bool> alive = _alive;
    VaultRegistry registry(_deps.settingsService);
    auto recents = registry.listRecent();
    OpenVaultDialog::Config config;
    config.recentPaths = co_await recents;
    config.currentVaultPath = _session->vaultPath();
    if (!*alive)
        co_return;
    auto choose = OpenVaultDialog::choose(dialogParent(), config);
    const std::optional<QString> folder = co_await choose;
    if (!*alive || !folder)
        co_return;
    auto open = openVaultFolder(*folder);
    co_await open;
}

QCoro::Task<std::optional<QString>> HomeVaultFlow::askVaultPassword(UnlockPrompt prompt)
{
    const std::shared_ptr<bool> alive = _alive;
    QPointer<PromptAnswer> answer = new PromptAnswer;
    answer->setParent(this);

    VaultUnlockConfig config;
    config.vaultName = prompt.vaultName;
    if (!prompt.sourceLabel.isEmpty())
        config.sourceLabel = prompt.sourceLabel;
    config.passwordHint = prompt.passwordHint;
    config.hasRecoveryKey = prompt.hasRecoveryKey;
    config.onValidate = prompt.validate;
    config.initialThrottleState = prompt.throttle;
    if (prompt.hasRecoveryKey && !prompt.vaultPath.isEmpty()) {
        QPointer<VaultScreensWiring> screens = _screens;
        config.onUseRecoveryKey = [screens, answer, path = prompt.vaultPath, atLaunch = prompt.atLaunch] {
            if (screens)
                screens->recoverWithKey(path, atLaunch, [answer] {
                    if (answer)
                        answer->give(std::nullopt);
                });
        };
    }
    config.onUnlock = [answer](QString password) {
        if (answer)
            answer->give(std::move(password));
    };
    config.onCancel = [answer] {
        if (answer)
            answer->give(std::nullopt);
    };

    QPointer<QDialog> dialog;
    if (prompt.atLaunch) {
        _startupPrompt = true;
        _deps.page->setScreenWidget(HomeScreen::startupUnlock, new StartupUnlockScreen(std::move(config)));
        applyScreens();
    } else {
        dialog = new QDialog(dialogParent());
        dialog->setWindowTitle(S::tr(QStringLiteral("Unlock vault"), QStringLiteral("解锁笔记库")));
        auto* layout = new QVBoxLayout(dialog);
        layout->addWidget(new VaultUnlockCore(std::move(config), dialog));
        connect(dialog, &QDialog::rejected, answer, [answer] { answer->give(std::nullopt); });
        dialog->setModal(true);
        dialog->show();
    }

    co_await qCoro(answer.data(), &PromptAnswer::answered);
    std::optional<QString> value = answer ? answer->value : std::nullopt;
    if (answer)
        answer->deleteLater();
    if (dialog) {
        dialog->hide();
        dialog->deleteLater();
    }
    if (*alive && prompt.atLaunch) {
        _startupPrompt = false;
        applyScreens();
    }
    co_return value;
}

QCoro::Task<std::optional<NewVaultPassword>> HomeVaultFlow::askNewVaultPassword(QString vaultName)
{
    MasterPasswordDialogOptions options;
    options.vaultName = vaultName;
    auto ask = showMasterPasswordDialog(dialogParent(), MasterPasswordMode::create, std::move(options));
    const MasterPasswordResult result = co_await ask;
    if (!result.isSuccess())
        co_return std::nullopt;
    co_return NewVaultPassword{*result.password, result.hint};
}

QCoro::Task<void> HomeVaultFlow::onVaultOpened(QString path)
{
    const std::shared_ptr<bool> alive = _alive;
    // A switch installs the new vault without closing the old one first: nothing of the
    // old vault's views may stay (an open note would write into the new vault).
    releaseVaultViews();
    EncryptedRepo* repo = _session->repo();
    _derived = std::make_unique<DerivedService>();
    _model->setDerivedService(_derived.get());
    _side->setDerived(_derived.get());
    _actions = std::make_unique<LibraryActions>(repo, _derived.get());
    connect(_actions.get(), &LibraryActions::message, this, &HomeVaultFlow::notice);
    auto reload = reloadNoteList();
    co_await reload;
    if (!*alive || repo != _session->repo())
        co_return;
    qCInfo(lcLibrary) << "vault open with" << _model->rowCount() << "notes";
    restoreSessionTabs();
    Q_UNUSED(path);
    // Body search comes from the derived index, bound (and rebuilt when missing) after the
    // list shows, so opening never waits for it.
    DerivedService* derived = _derived.get();
    connect(derived, &DerivedService::updated, this, [this] { _model->refresh(); });
    auto bind = bindDerivedServiceToVault(derived, repo);
    co_await bind;
    if (*alive && derived == _derived.get())
        _model->refresh();
}

void HomeVaultFlow::onVaultClosed() { releaseVaultViews(); }

void HomeVaultFlow::closeEditor()
{
    _tabs->discardAll();
}

void HomeVaultFlow::releaseVaultViews()
{
    closeEditor();
    NoteResolver::instance().rebuild({}, {});
    _actions.reset();
    _model->setDerivedService(nullptr);
    _side->setDerived(nullptr);
    _model->setNotes({});
    _tabs->setVaultState(false, true);
    if (_derived) {
        _derived->cancelPendingTimers();
        _derived.reset();
    }
}

QCoro::Task<void> HomeVaultFlow::reloadNoteList()
{
    const std::shared_ptr<bool> alive = _alive;
    EncryptedRepo* repo = _session->repo();
    if (!repo)
        co_return;
    auto scan = scanVault(repo, readPinOrder(repo->rootPath()));
    std::vector<NoteEntry> notes = co_await scan;
    if (!*alive || repo != _session->repo())
        co_return;
    setListed(std::move(notes));
}

void HomeVaultFlow::setListed(std::vector<NoteEntry> notes)
{
    _model->setNotes(std::move(notes));
    _tabs->setVaultState(true, _model->notes().empty());
    _side->notesChanged();
    feedNoteResolver();
    Q_EMIT noteListChanged();
}

QCoro::Task<void> HomeVaultFlow::openNote(QString id)
{
    const std::shared_ptr<bool> alive = _alive;
    const NoteEntry* listed = _model->noteById(id);
    if (!listed || !_session->repo())
        co_return;
    if (openNoteId() == id && editorPane()) {
        editorPane()->focusEditor();
        co_return;
    }
    // The list holds masked entries (no body); the open note is the unmasked one, which the
    // pane fills from the vault's stored version.
    auto note = std::make_shared<NoteEntry>(listed->filePath, listed->meta, QString(), listed->updated());
    auto open = _tabs->openNote(std::move(note));
    co_await open;
    if (*alive)
        Q_EMIT noteOpened(id);
}

QCoro::Task<void> HomeVaultFlow::createNote()
{
    auto create = createNoteTitled(defaultNewNoteTitle(QDateTime::currentDateTime(), QLocale()));
    co_await create;
}

QCoro::Task<PaneFlushStatus> HomeVaultFlow::flushEditor()
{
    auto flush = _tabs->flushAll();
    const PaneFlushStatus status = co_await flush;
    co_return status;
}

QCoro::Task<void> HomeVaultFlow::showNoteMenu(QPoint globalPos, QString id)
{
    auto menu = _noteActions->showMenu(globalPos, {id});
    co_await menu;
}

ColorScheme HomeVaultFlow::menuScheme() const
{
    return _deps.colorScheme ? _deps.colorScheme() : KXTheme::getLightTheme(kDefaultSeedColor).scheme;
}

QCoro::Task<void> HomeVaultFlow::togglePin(QString id)
{
    const std::shared_ptr<bool> alive = _alive;
    EncryptedRepo* repo = _session->repo();
    const NoteEntry* listed = _model->noteById(id);
    if (!repo || !listed)
        co_return;
    const bool pinned = !listed->meta.pinned;
    auto update = repo->updateIndexMeta(id, [pinned](IndexRecord& r) { r.pinned = pinned; });
    co_await update;
    if (!*alive || repo != _session->repo())
        co_return;
    // The list changes in memory; no rescan of the vault for one flag.
    std::vector<NoteEntry> notes = _model->notes();
    PinOrder order = readPinOrder(repo->rootPath());
    for (NoteEntry& n : notes)
        if (n.id() == id) {
            n.meta.pinned = pinned;
            applyPinToOrder(order, n.filePath, pinned);
        }
    sortLibraryNotes(notes, order);
    setListed(std::move(notes));
    auto write = runOnWorker([root = repo->rootPath(), order] { writePinOrder(root, order); });
    co_await write;
}

QCoro::Task<void> HomeVaultFlow::moveToTrash(QString id)
{
    const std::shared_ptr<bool> alive = _alive;
    EncryptedRepo* repo = _session->repo();
    if (!repo)
        co_return;
    if (!_tabs->tabs().isEmpty()) {
        // An open note goes with what was typed last, then leaves its tab.
        auto flush = flushEditor();
        co_await flush;
        if (!*alive || repo != _session->repo())
            co_return;
        auto drop = _tabs->dropNote(id);
        co_await drop;
    }
    auto trash = repo->moveToTrash(id);
    co_await trash;
    if (!*alive)
        co_return;
    Q_EMIT notice(S::tr(QStringLiteral("Moved to Trash"), QStringLiteral("已移至回收站")));
    if (repo != _session->repo())
        co_return;
    std::vector<NoteEntry> notes = _model->notes();
    std::erase_if(notes, [&id](const NoteEntry& n) { return n.id() == id; });
    setListed(std::move(notes));
}

QCoro::Task<void> HomeVaultFlow::duplicate(QString id)
{
    const std::shared_ptr<bool> alive = _alive;
    if (!_actions)
        co_return;
    auto copy = _actions->duplicateNote(id, S::isZh());
    const std::optional<QString> copyId = co_await copy;
    if (!*alive || !copyId)
        co_return;
    auto reload = reloadNoteList();
    co_await reload;
    if (!*alive)
        co_return;
    auto open = openNote(*copyId);
    co_await open;
}

} // namespace zn

#include "home_vault_flow.moc"
