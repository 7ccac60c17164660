#pragma once
#include "models/list_mode.h"
#include "services/library/library_filters.h"

#include <QWidget>

class QHBoxLayout;
class QLineEdit;
class QListView;
class QTimer;
class QToolButton;
class QLabel;
class QStackedWidget;
class QScrollArea;
class QShortcut;

namespace zn {

class NoteListModel;
class FilterPanel;
class FocusStack;
class SignalsBar;
class NoteGroupTree;
class NoteCardDelegate;
class WelcomePanel;

// The library sidebar: search row (field, result chip, new-note button), the mode row
// (Titles, Cards, Date Tree, the filter button with its badge, the sort menu), the focus
// area, the list body of the current mode (or the filter panel) and the signals bar.
// Typing narrows the list once the text has been still for 200 ms. The model is not owned
// and holds the filters; every part is rebuilt from it. The window frame, the note context
// menu and the multi-select actions belong to others: this widget only reports them.
class LibrarySidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSearchDebounceMs = 200;

    explicit LibrarySidebar(NoteListModel* model, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return _search; }
    QListView* listView() const { return _list; }
    QListView* cardGrid() const { return _grid; }
    NoteGroupTree* groupTree() const { return _tree; }
    FilterPanel* filterPanel() const { return _filterPanel; }
    FocusStack* focusStack() const { return _focus; }
    WelcomePanel* welcomePanel() const { return _welcome; }
    SignalsBar* signalsBar() const { return _signals; }
    QToolButton* modeTab(ListMode mode) const;
    QToolButton* filterButton() const { return _filterButton; }
    QString resultChipText() const;
    QStringList selectedIds() const;
    void setChinese(bool chinese);

    // Titles, Cards and Date Tree are offered as tabs; flat shows the day groups.
    void setListMode(ListMode mode);
    ListMode listMode() const { return _mode; }
    void setFilterPanelOpen(bool open);
    bool filterPanelOpen() const;
    // Offers the tag views as the "Tags" mode (ListMode::tagTree); the sidebar owns them.
    void setTagView(QWidget* view);
    QWidget* tagView() const { return _tagView; }
    // The day's welcome panel in place of the focus area; its fold button asks through
    // welcomeCollapseRequested, the owner of the schedule answers.
    void setWelcomePanelActive(bool active);
    bool welcomePanelActive() const { return _welcomeActive; }

Q_SIGNALS:
    void noteActivated(const QString& id);
    void contextMenuRequested(const QPoint& globalPos, const QStringList& ids);
    void selectionChanged(const QStringList& ids);
    void newNoteRequested();
    void listModeChanged(ListMode mode);
    void agendaRequested();
    void welcomeCollapseRequested();
    void message(const QString& text);

private:
    void applySearch();
    void updateChip();
    void updateParts();
    void buildSortMenu();
    void showBody();
    void setFocusFilter(FocusFilter focus);
    QString tr2(const char* en, const char* zh) const;

    NoteListModel* _model;
    QLineEdit* _search;
    QToolButton* _chip;
    QToolButton* _newNote;
    QToolButton* _sort;
    QToolButton* _filterButton;
    std::vector<std::pair<ListMode, QToolButton*>> _tabs;
    FocusStack* _focus;
    WelcomePanel* _welcome = nullptr;
    QStackedWidget* _body;
    QListView* _list;
    QListView* _grid;
    NoteCardDelegate* _cardDelegate;
    NoteGroupTree* _tree;
    QScrollArea* _filterScroll;
    FilterPanel* _filterPanel;
    SignalsBar* _signals;
    QTimer* _debounce;
    QShortcut* _escape;
    ListMode _mode = ListMode::titles;
    QWidget* _tagView = nullptr;
    QHBoxLayout* _modeRow = nullptr;
    bool _chinese = false;
    bool _welcomeActive = false;
};

} // namespace zn
