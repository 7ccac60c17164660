#pragma once
#include "core/tabs/tab_record.h"
#include "widgets/tabs/tab_menus.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QStackedWidget;

namespace zn {

class Clock;
class CurrentNoteSaver;
class EditorEmptyState;
class EditorPane;
class NoteEntry;
class TabBar;
class TimerSource;
struct AppSettings;
struct EditorPaneServices;
enum class PaneFlushStatus;

// The main window's editor area: the tab bar over the editor of the current note. It keeps
// the open notes as tabs (TabRecord), builds an editor pane for the active tab and its two
// neighbours only, flushes a pane's save chain before its tab is left or closed, and commits
// the current note's vault entry through CurrentNoteSaver. With several tabs disabled one
// note is shown at a time and opening another replaces it; in a narrow window the bar is
// hidden and only the current note has a pane. UI thread only.
class TabWorkspace : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNarrowWidth = 635;

    struct Deps {
        std::function<AppSettings()> settings;             // required
        std::function<EditorPaneServices()> paneServices; // required: for the open vault
        std::function<void()> createNote;                  // the new-tab button and the empty state
        // Commits a note's vault entry; null: the shared note service.
        std::function<QCoro::Task<std::optional<NoteEntry>>(NoteEntry)> commitNote;
        Clock* clock = nullptr;
        TimerSource* timers = nullptr;
        // Shows a note in an editor window of its own; false when it could not. Null: no pop-out.
        std::function<QCoro::Task<bool>(std::shared_ptr<NoteEntry>)> popOut;
        // Brings the notes of every other window back into tabs here.
        std::function<void()> mergeAll;
        // Brings forward another window that already shows the note; false when none does.
        std::function<bool(const QString& noteId)> showElsewhere;
        // Stores and closes the other windows' notes before the vault goes; false when one failed.
        std::function<QCoro::Task<bool>()> closeOtherWindows;
        // Stores a file among a note's attachments (encrypted); answers its link. Null: none.
        std::function<QCoro::Task<std::optional<QString>>(QString noteId, QByteArray bytes, QString name)> importAttachment;
        // The decrypted bytes of one of a note's attachments. Null: pictures are not shown.
        std::function<QCoro::Task<std::optional<QByteArray>>(QString noteId, QString name)> readAttachment;
        // A wiki target or note name clicked in a note. Null: nothing happens.
        std::function<void(const QString& target)> openLinkTarget;
    };

    explicit TabWorkspace(Deps deps, QWidget* parent = nullptr);
    ~TabWorkspace() override;

    // enableMultiTab: opening a note adds a tab; off: it replaces the one shown.
    void setMultiTab(bool on);
    bool multiTab() const { return _multiTab; }
    // A narrow window shows no bar and keeps a pane for the current note only.
    void setNarrow(bool narrow);
    bool showsTabBar() const;

    const TabRecord& tabs() const { return _record; }
    TabBar* tabBar() const { return _bar; }
    EditorEmptyState* emptyState() const { return _empty; }
    CurrentNoteSaver* saver() const { return _saver; }
    EditorPane* activePane() const;
    EditorPane* mountedPaneFor(const QString& path) const;
    int mountedPaneCount() const { return int(_panes.size()); }
    std::shared_ptr<NoteEntry> currentNote() const { return _record.current(); }
    std::optional<QString> currentNoteId() const;
    void setVaultState(bool hasVault, bool vaultEmpty);

    // The one way a note is shown: its tab is activated, or it gets one.
    QCoro::Task<void> openNote(std::shared_ptr<NoteEntry> note);
    QCoro::Task<void> switchToTab(int index);
    // False when the close was declined (or the index is outside the row).
    QCoro::Task<bool> closeTab(int index, bool skipSaveDialog = false);
    QCoro::Task<void> closeOtherTabs(int keep);
    QCoro::Task<void> closeTabsToRight(int index);
    void reorderTabs(int from, int to);
    // The tab's note moves into its own window: the tab closes without questions.
    QCoro::Task<bool> popOutTab(int index);
    bool canPopOut() const { return bool(_deps.popOut); }
    void mergeAllWindows();
    void setMoreMenuActions(TabMoreMenuActions actions);
    void switchToPreviousTab();
    void switchToNextTab();
    // Restores saved tabs (as after a restart): panes come up for the active one.
    void restoreTabs(std::vector<std::shared_ptr<NoteEntry>> notes, int active);

    // Every mounted pane stores its note and the current entry is committed; the worst outcome.
    QCoro::Task<PaneFlushStatus> flushAll();
    // Before the vault goes: stores everything and closes every tab while the vault is still
    // installed. False, with every tab left open, when something could not be stored.
    QCoro::Task<bool> closeAll();
    // Drops every tab and pane at once (the vault is already gone).
    void discardAll();
    // A note left the vault: its tab closes without a question.
    QCoro::Task<void> dropNote(QString id);

Q_SIGNALS:
    void notice(const QString& text);
    void currentNoteChanged();
    // The editor shown changed (its pane is made after the tab becomes current).
    void activePaneChanged(EditorPane* pane);
    // The open tabs or the active one changed: the session is worth saving.
    void sessionChanged();
    void noteSaved(const QString& id);

private:
    EditorPane* makePane(const std::shared_ptr<NoteEntry>& note);
    void syncPanes();
    void retirePane(const QString& path, bool now = false);
    void refreshBar();
    void becameCurrent();
    void leaveCurrent();
    QCoro::Task<PaneFlushStatus> flushPane(QString path);
    QCoro::Task<QString> askUnsaved(QString title);
    QCoro::Task<bool> askCloseOthers(int dirtyCount);
    QCoro::Task<std::optional<NoteEntry>> commit(NoteEntry note);

    Deps _deps;
    TabMoreMenuActions _moreActions;
    TabRecord _record;
    bool _multiTab = true;
    bool _narrow = false;
    TabBar* _bar = nullptr;
    QStackedWidget* _stack = nullptr;
    EditorEmptyState* _empty = nullptr;
    QPointer<EditorPane> _shownPane;
    CurrentNoteSaver* _saver = nullptr;
    QHash<QString, QPointer<EditorPane>> _panes; // note path -> mounted pane
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace zn
