// The editor area of the main window: the tabs and their editor panes, wired to the vault.
#include "main/home_vault_flow.h"

#include "config/app_settings.h"
#include "l10n/s.h"
#include "core/windows/window_message_bus.h"
#include "main/editor_attachment_wiring.h"
#include "main/editor_windows.h"
#include "main/pane_header_hosting.h"
#include "core/home/home_view_state.h"
#include "models/note_entry.h"
#include "services/derived/derived_service.h"
#include "services/library/note_list_model.h"
#include "services/notes/note_service.h"
#include "services/session/vault_session.h"
#include "services/vault/note_history_service.h"
#include "widgets/editor_pane/editor_pane.h"
#include "widgets/home/home_page.h"
#include "widgets/library/library_sidebar.h"
#include "widgets/tabs/tab_workspace.h"

namespace zn {

namespace {

QCoro::Task<bool> popOutInto(EditorWindows* windows, std::shared_ptr<NoteEntry> note)
{
    windows->open(std::move(note));
    co_return true;
}

QCoro::Task<bool> closeEditorWindows(EditorWindows* windows)
{
    auto close = windows->closeAll();
    co_await close;
    co_return windows->liveWindowIds().isEmpty();
}

// Every editor window's note comes back into a tab here.
QCoro::Task<void> mergeWindowsInto(QPointer<HomeVaultFlow> flow, EditorWindows* windows)
{
    if (windows->liveWindowIds().isEmpty()) {
        Q_EMIT flow->notice(S::tr(QStringLiteral("No other windows"), QStringLiteral("没有其他窗口")));
        co_return;
    }
    auto close = windows->closeAll();
    const QStringList notes = co_await close;
    for (const QString& id : notes) {
        if (!flow)
            co_return;
        auto open = flow->openNote(id);
        co_await open;
    }
    if (flow)
        Q_EMIT flow->notice(S::tr(QStringLiteral("Merged %1 notes"), QStringLiteral("已合并 %1 个笔记")).arg(notes.size()));
}

} // namespace

TabWorkspace* HomeVaultFlow::makeEditorArea()
{
    TabWorkspace::Deps deps;
    deps.settings = _deps.settings;
    VaultSession* session = _session;
    QPointer<HomeVaultFlow> hosting(this);
    deps.paneServices = [session, hosting] {
        EditorPaneServices services;
        services.notes = &NoteService::instance();
        services.history = &NoteHistoryService::instance();
        services.vaultRoot = session->vaultPath().value_or(QString());
        addEditorAttachmentServices(services, session);
        services.header = makePaneHeaderDeps(hosting, hosting ? hosting->_derived.get() : nullptr, [hosting](bool pinned) {
            if (hosting && hosting->_deps.editSettings)
                hosting->_deps.editSettings([pinned](AppSettings& s) { s.headerMetaPinned = pinned; });
        });
        return services;
    };
    deps.createNote = [this] { createNote(); };
    // Editor windows of single notes beside this one.
    EditorWindows::Deps windowDeps;
    windowDeps.mainWindow = _deps.page->window();
    windowDeps.settings = _deps.settings;
    windowDeps.paneServices = deps.paneServices;
    windowDeps.requests.repo = [session] { return session->repo(); };
    QPointer<HomeVaultFlow> flowGuard(this);
    windowDeps.requests.noteTitle = [flowGuard](const QString& id) -> std::optional<QString> {
        const NoteEntry* listed = flowGuard ? flowGuard->noteList()->noteById(id) : nullptr;
        return listed ? std::optional<QString>(listed->title()) : std::nullopt;
    };
    windowDeps.requests.navigateToNote = [flowGuard](const QString& id) {
        if (flowGuard)
            flowGuard->openNote(id);
    };
    QWidget* mainWindow = _deps.page->window();
    windowDeps.requests.focusMainWindow = [mainWindow] {
        mainWindow->raise();
        mainWindow->activateWindow();
    };
    auto* windows = new EditorWindows(std::move(windowDeps), this);
    connect(windows, &EditorWindows::notice, this, &HomeVaultFlow::notice);
    deps.popOut = [windows](std::shared_ptr<NoteEntry> note) { return popOutInto(windows, std::move(note)); };
    deps.showElsewhere = [windows](const QString& id) {
        const std::optional<qint64> at = windows->registry().findNoteWindow(id);
        if (!at || *at == WindowRegistry::kMainWindow)
            return false;
        if (windows->focus(*at))
            return true;
        windows->registry().unregisterNote(id); // its window is gone: the note opens here
        return false;
    };
    deps.closeOtherWindows = [windows] { return closeEditorWindows(windows); };
    QPointer<HomeVaultFlow> self(this);
    deps.mergeAll = [self, windows] {
        if (self)
            mergeWindowsInto(self, windows);
    };
    deps.onLinkTap = [self](const QString& target) {
        // Web addresses open in the pane itself; attachments have their own opener.
        if (!self || target.startsWith(QLatin1String("http")) || target.startsWith(QLatin1String("att://")))
            return;
        self->openWikiLink(target);
    };
    auto* tabs = new TabWorkspace(std::move(deps));
    TabMoreMenuActions more;
    more.newNote = [self] {
        if (self)
            self->createNote();
    };
    more.duplicate = [self] {
        if (self && self->openNoteId())
            self->duplicate(*self->openNoteId());
    };
    more.moveToTrash = [self] {
        if (self && self->openNoteId())
            self->moveToTrash(*self->openNoteId());
    };
    more.vaultOpen = [self] { return self && self->session()->repo() != nullptr; };
    tabs->setMoreMenuActions(std::move(more));
    tabs->setMultiTab(_deps.settings().enableMultiTab);
    connect(tabs, &TabWorkspace::notice, this, &HomeVaultFlow::notice);
    connect(tabs, &TabWorkspace::noteSaved, this, [this](const QString& id) {
        if (_derived)
            _derived->updateNoteDebounced(id);
    });
    connect(tabs, &TabWorkspace::sessionChanged, this, [this] {
        // Tab mode only: the saved row always matches the last change of the tabs.
        if (!_deps.editSettings || !_tabs || !_tabs->multiTab())
            return;
        const QStringList paths = _tabs->tabs().paths();
        const qint64 active = _tabs->tabs().activeIndex();
        _deps.editSettings([paths, active](AppSettings& s) {
            s.openedNotePaths = paths;
            s.lastActiveTabIndex = active;
        });
    });
    // What the editor windows announce.
    connect(&WindowMessageBus::instance(), &WindowMessageBus::message, this, [this](const WindowMessage& m) {
        if (m.fromWindowId == WindowRegistry::kMainWindow)
            return;
        if (m.type == QLatin1String("note_updated") && _derived)
            _derived->updateNoteDebounced(m.data.value(QStringLiteral("note_id")).toString());
        else if (m.type == QLatin1String("signal_error"))
            Q_EMIT notice(m.data.value(QStringLiteral("message"), S::tr(QStringLiteral("Save failed"), QStringLiteral("保存失败"))).toString());
    });
    HomePage* page = _deps.page;
    connect(page, &HomePage::viewStateChanged, tabs, [tabs, page] { tabs->setNarrow(page->viewState().isNarrowLayout); });
    tabs->setNarrow(page->viewState().isNarrowLayout);
    return tabs;
}

void HomeVaultFlow::restoreSessionTabs()
{
    const AppSettings settings = _deps.settings();
    if (!settings.enableMultiTab || settings.openedNotePaths.isEmpty() || !_tabs->tabs().isEmpty())
        return;
    std::vector<std::shared_ptr<NoteEntry>> restored;
    for (const QString& path : settings.openedNotePaths) {
        const NoteEntry* listed = nullptr;
        for (const NoteEntry& n : _model->notes())
            if (n.filePath == path)
                listed = &n;
        if (!listed)
            continue; // a note deleted since is dropped silently
        restored.push_back(std::make_shared<NoteEntry>(listed->filePath, listed->meta, QString(), listed->updated()));
    }
    if (restored.empty())
        return;
    int active = int(settings.lastActiveTabIndex);
    if (active < 0 || active >= int(restored.size()))
        active = 0;
    const auto guarded = [](const NoteEntry& n) { return n.meta.hasNp || n.meta.hidden; };
    if (guarded(*restored[size_t(active)]))
        for (size_t i = 0; i < restored.size(); ++i)
            if (!guarded(*restored[i])) {
                active = int(i);
                break;
            }
    _tabs->restoreTabs(std::move(restored), active);
}

} // namespace zn
