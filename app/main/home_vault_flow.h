#pragma once
#include "services/session/vault_prompter.h"
#include "widgets/tabs/tab_workspace.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zn {

class DerivedService;
class EditorPane;
class HomeNoteActions;
class HomePage;
class HomeSidePanels;
class LibraryActions;
class LibrarySidebar;
class NoteEntry;
class NoteListModel;
class SettingsService;
class VaultScreensWiring;
class VaultSession;
struct AppSettings;
struct ColorScheme;
enum class PaneFlushStatus;

// Joins the vault session to the main window: the splash, gate and unlock screens while no
// vault is open; the note list and the editor pane once one is. The session asks for
// passwords through this object, which shows the unlock screen at launch and a dialog later.
class HomeVaultFlow : public QObject, public VaultPrompter {
    Q_OBJECT
public:
    struct Deps {
        HomePage* page = nullptr;                   // required; outlives the flow
        std::function<AppSettings()> settings;      // required: the current settings record
        SettingsService* settingsService = nullptr; // null: the shared one
        VaultSession* session = nullptr;            // null: a session of the shared services
        QString defaultVaultRoot;                   // empty: the user's documents folder
        std::function<ColorScheme()> colorScheme;   // the window's colours, for menus
        // Changes and saves a few settings fields (the open tabs); null: not kept.
        std::function<void(std::function<void(AppSettings&)>)> editSettings;
    };

    explicit HomeVaultFlow(Deps deps, QObject* parent = nullptr);
    ~HomeVaultFlow() override;

    // The launch: opens the last vault (asking for its password when needed) or shows the gate.
    QCoro::Task<void> start();
    // Rebuilds the gate's texts, as after a language change.
    void refreshGate();

    VaultSession* session() const { return _session; }
    NoteListModel* noteList() const { return _model; }
    LibrarySidebar* library() const { return _sidebar; }
    EditorPane* editorPane() const;
    TabWorkspace* tabs() const { return _tabs; }
    std::optional<QString> openNoteId() const;
    HomePage* page() const { return _deps.page; }
    SettingsService* settingsService() const { return _deps.settingsService; }
    QString defaultVaultRoot() const { return _deps.defaultVaultRoot; }
    QWidget* dialogParent() const;
    // The auto-locked panel, recovery, example library, switcher and note transfer.
    VaultScreensWiring* screens() const { return _screens; }

    QCoro::Task<bool> openVaultFolder(QString folder);
    QCoro::Task<bool> createVaultAt(QString folder, QString label);
    // Opens a folder with a password the caller already proved or set (a reset, a new
    // example vault): no prompt. The open note is stored and closed first.
    QCoro::Task<bool> openWithPassword(QString folder, QString password);
    // The note leaves the editor when it is the open one (moved to another vault).
    void closeNoteIfOpen(const QString& id);
    QCoro::Task<void> openNote(QString id);
    QCoro::Task<void> createNote();
    // A tapped wiki link: "Title", "Title#block" or a note id. Opens the note, offers to
    // create a missing one, or scrolls to the block of the open note.
    QCoro::Task<void> openWikiLink(QString text);
    // A new note with this title, opened in a tab.
    QCoro::Task<void> createNoteTitled(QString title);
    // The open-vault dialog, then the chosen vault.
    QCoro::Task<void> chooseVault();
    QCoro::Task<void> reloadNoteList();
    // The note menu of one listed note at a screen position.
    QCoro::Task<void> showNoteMenu(QPoint globalPos, QString id);
    QCoro::Task<void> togglePin(QString id);
    QCoro::Task<void> moveToTrash(QString id);
    QCoro::Task<void> duplicate(QString id);
    // Stores what the editor holds; nothing open counts as written.
    QCoro::Task<PaneFlushStatus> flushEditor();
    // The notes `ids` leave their tabs without a question (they are leaving the list).
    QCoro::Task<void> dropOpenNotes(QStringList ids);
    // Shows `notes` as the vault's list (after a change made in memory).
    void setListed(std::vector<NoteEntry> notes);
    ColorScheme menuScheme() const;
    HomeNoteActions* noteActions() const { return _noteActions; }
    HomeSidePanels* sidePanels() const { return _side; }

    // How the session asks for passwords.
    QCoro::Task<std::optional<QString>> askVaultPassword(UnlockPrompt prompt) override;
    QCoro::Task<std::optional<NewVaultPassword>> askNewVaultPassword(QString vaultName) override;

Q_SIGNALS:
    void notice(const QString& text);
    void noteOpened(const QString& id);
    void noteListChanged();

private:
    void onSessionState();
    void feedNoteResolver();
    void applyScreens();
    void buildGate();
    QCoro::Task<void> onVaultOpened(QString path);
    void onVaultClosed();
    void releaseVaultViews();
    void closeEditor();
    // The tabs and their editors (home_editor_area.cpp).
    TabWorkspace* makeEditorArea();
    // Reopens the tabs saved by the last run that belong to the listed notes.
    void restoreSessionTabs();
    // Stores and closes every open note before another vault comes in; false when it failed.
    QCoro::Task<bool> leaveOpenNote();

    Deps _deps;
    VaultSession* _session = nullptr;
    std::unique_ptr<VaultSession> _ownSession;
    std::unique_ptr<DerivedService> _derived;
    std::unique_ptr<LibraryActions> _actions;
    NoteListModel* _model = nullptr;
    QPointer<LibrarySidebar> _sidebar;
    QPointer<TabWorkspace> _tabs; // the editor area
    VaultScreensWiring* _screens = nullptr;
    HomeSidePanels* _side = nullptr;
    HomeNoteActions* _noteActions = nullptr;
    std::optional<QString> _lastUsed;
    bool _startupPrompt = false;
    bool _switching = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace zn
