#include "widgets/library/library_sidebar.h"

#include "services/library/library_groups.h"
#include "services/library/note_list_model.h"
#include "widgets/library/calendar_panel.h"
#include "widgets/library/filter_panel.h"
#include "widgets/library/focus_stack.h"
#include "widgets/library/welcome_panel.h"
#include "widgets/library/note_card_delegate.h"
#include "widgets/library/note_group_tree.h"
#include "widgets/library/note_list_delegate.h"
#include "widgets/library/signals_bar.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QScrollBar>
#include <QStyleOption>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zn {
namespace {

enum BodyPage { kListPage, kGridPage, kTreePage, kFilterPage, kCalendarPage };

struct TabText {
    ListMode mode;
    const char* en;
    const char* zh;
    const char* name;
};
constexpr TabText kTabs[] = {
    {ListMode::titles, "Titles", "标列", "libraryModeTitles"},
    {ListMode::cardGrid, "Cards", "卡片", "libraryModeCards"},
    {ListMode::dateTree, "Date Tree", "日期树", "libraryModeDateTree"},
};

// The card grid: two or more equal columns that follow the width.
class CardGridView : public QListView {
public:
    CardGridView(NoteCardDelegate* delegate, QWidget* parent) : QListView(parent), _delegate(delegate) {}

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        // The scroll bar's room is always kept (measured as the view itself measures it),
        // so its coming and going never changes the number of columns.
        QStyleOption option;
        option.initFrom(this);
        const int frameAround = style()->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, this)
                                    ? 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this)
                                    : 0;
        const int width = maximumViewportSize().width() -
                          style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar()) - frameAround - 4;
        const int columns = std::max(2, width / 180);
        const QSize card(std::max(120, width / columns), 116);
        _delegate->setCardSize(card);
        setGridSize(card);
        QListView::resizeEvent(e);
        scheduleDelayedItemsLayout(); // the cards took a new size: place them anew
    }
    void showEvent(QShowEvent* e) override
    {
        QListView::showEvent(e);
        scheduleDelayedItemsLayout();
    }

private:
    NoteCardDelegate* _delegate;
};

} // namespace

LibrarySidebar::LibrarySidebar(NoteListModel* model, QWidget* parent)
    : QWidget(parent), _model(model), _search(new QLineEdit(this)), _chip(new QToolButton(this)),
      _newNote(new QToolButton(this)), _sort(new QToolButton(this)), _filterButton(new QToolButton(this)),
      _focus(new FocusStack(this)), _body(new QStackedWidget(this)), _list(new QListView(_body)),
      _cardDelegate(new NoteCardDelegate(this)), _tree(new NoteGroupTree(model, _body)),
      _filterScroll(new QScrollArea(_body)), _filterPanel(new FilterPanel), _signals(new SignalsBar(this)),
      _debounce(new QTimer(this))
{
    _grid = new CardGridView(_cardDelegate, _body);
    setObjectName(QStringLiteral("librarySidebar"));
    _search->setObjectName(QStringLiteral("librarySearch"));
    _search->setClearButtonEnabled(false);
    _search->setMinimumHeight(32);
    _chip->setObjectName(QStringLiteral("libraryResultChip"));
    _chip->setAutoRaise(true);
    _chip->hide();
    _newNote->setText(QStringLiteral("+"));
    _newNote->setObjectName(QStringLiteral("libraryNewNote"));
    _newNote->setFixedSize(32, 32);
    _sort->setObjectName(QStringLiteral("librarySort"));
    _sort->setText(QStringLiteral("⇅"));
    _sort->setPopupMode(QToolButton::InstantPopup);
    _sort->setAutoRaise(true);
    _filterButton->setObjectName(QStringLiteral("libraryFilterButton"));
    _filterButton->setAutoRaise(true);
    _filterButton->setCheckable(true);

    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    searchRow->addWidget(_search, 1);
    searchRow->addWidget(_chip);
    searchRow->addWidget(_newNote);
    auto* modeRow = new QHBoxLayout;
    _modeRow = modeRow;
    modeRow->setSpacing(6);
    for (const TabText& t : kTabs) {
        auto* tab = new QToolButton(this);
        tab->setObjectName(QString::fromLatin1(t.name));
        tab->setAutoRaise(true);
        tab->setCheckable(true);
        tab->setFixedHeight(28);
        connect(tab, &QToolButton::clicked, this, [this, mode = t.mode] { setListMode(mode); });
        _tabs.emplace_back(t.mode, tab);
        modeRow->addWidget(tab);
    }
    modeRow->addStretch(1);
    modeRow->addWidget(_filterButton);
    modeRow->addWidget(_sort);

    auto setupList = [this](QListView* view) {
        view->setModel(_model);
        view->setMouseTracking(true);
        view->setFrameShape(QFrame::NoFrame);
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QListView::activated, this, [this](const QModelIndex& index) {
            Q_EMIT noteActivated(index.data(NoteListModel::IdRole).toString());
        });
        // A plain click opens the note too, unless the style already activates on one click.
        connect(view, &QListView::clicked, this, [this, view](const QModelIndex& index) {
            if (style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, view))
                return;
            if (view->selectionModel()->selectedIndexes().size() <= 1)
                Q_EMIT noteActivated(index.data(NoteListModel::IdRole).toString());
        });
        connect(view, &QListView::customContextMenuRequested, this, [this, view](const QPoint& pos) {
            const QModelIndex at = view->indexAt(pos);
            if (!at.isValid())
                return;
            QStringList ids = selectedIds();
            const QString id = at.data(NoteListModel::IdRole).toString();
            if (!ids.contains(id))
                ids = {id};
            Q_EMIT contextMenuRequested(view->viewport()->mapToGlobal(pos), ids);
        });
    };
    _list->setObjectName(QStringLiteral("libraryList"));
    setupList(_list);
    _list->setItemDelegate(new NoteListDelegate(_list));
    _list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    _list->setUniformItemSizes(false);
    _grid->setObjectName(QStringLiteral("libraryCardGrid"));
    setupList(_grid);
    _grid->setSelectionModel(_list->selectionModel()); // one selection whichever body shows it
    _grid->setItemDelegate(_cardDelegate);
    _grid->setViewMode(QListView::IconMode);
    _grid->setFlow(QListView::LeftToRight);
    _grid->setWrapping(true);
    _grid->setResizeMode(QListView::Adjust);
    _grid->setMovement(QListView::Static);
    _grid->setUniformItemSizes(true);
    _grid->setSpacing(0);
    _grid->setSelectionMode(QAbstractItemView::ExtendedSelection);

    _filterScroll->setObjectName(QStringLiteral("libraryFilterScroll"));
    _filterScroll->setWidget(_filterPanel);
    _filterScroll->setWidgetResizable(true);
    _filterScroll->setFrameShape(QFrame::NoFrame);
    _body->addWidget(_list);
    _body->addWidget(_grid);
    _body->addWidget(_tree);
    _body->addWidget(_filterScroll);
    // The calendar body: reached through the time dimension (the Calendar destination).
    auto* calendarScroll = new QScrollArea(_body);
    calendarScroll->setFrameShape(QFrame::NoFrame);
    calendarScroll->setWidgetResizable(true);
    auto* calendar = new CalendarPanel;
    calendarScroll->setWidget(calendar);
    _body->addWidget(calendarScroll);
    connect(calendar, &CalendarPanel::noteActivated, this, &LibrarySidebar::noteActivated);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 6, 6);
    layout->setSpacing(8);
    layout->addLayout(searchRow);
    layout->addLayout(modeRow);
    layout->addWidget(_focus);
    _welcome = new WelcomePanel(this);
    _welcome->hide();
    layout->addWidget(_welcome);
    connect(_welcome, &WelcomePanel::noteActivated, this, &LibrarySidebar::noteActivated);
    connect(_welcome, &WelcomePanel::collapseRequested, this, &LibrarySidebar::welcomeCollapseRequested);
    layout->addWidget(_body, 1);
    layout->addWidget(_signals);

    _debounce->setSingleShot(true);
    _debounce->setInterval(kSearchDebounceMs);
    connect(_search, &QLineEdit::textChanged, _debounce, qOverload<>(&QTimer::start));
    connect(_debounce, &QTimer::timeout, this, &LibrarySidebar::applySearch);
    connect(_chip, &QToolButton::clicked, this, [this] {
        _search->clear();
        applySearch();
    });
    connect(_newNote, &QToolButton::clicked, this, &LibrarySidebar::newNoteRequested);
    connect(_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { Q_EMIT selectionChanged(selectedIds()); });
    connect(_tree, &NoteGroupTree::noteActivated, this, &LibrarySidebar::noteActivated);
    connect(_filterButton, &QToolButton::clicked, this, [this] { setFilterPanelOpen(!filterPanelOpen()); });
    connect(_filterPanel, &FilterPanel::filtersChanged, this, [this](const LibraryFilters& f) { _model->setFilters(f); });
    connect(_filterPanel, &FilterPanel::message, this, &LibrarySidebar::message);
    connect(_focus, &FocusStack::focusChosen, this, &LibrarySidebar::setFocusFilter);
    connect(_focus, &FocusStack::noteActivated, this, &LibrarySidebar::noteActivated);
    connect(_focus, &FocusStack::expandFiltersRequested, this, [this] { setFilterPanelOpen(true); });
    connect(_focus, &FocusStack::clearFiltersRequested, this, [this] {
        // The focus pill and the task filters stay as they are.
        LibraryFilters f = _model->filters();
        f.timeRange.reset();
        f.selectedTags.clear();
        f.kind.reset();
        f.locked.reset();
        f.showHidden = false;
        f.pinnedOnly = false;
        _model->setFilters(f);
    });
    connect(_signals, &SignalsBar::agendaRequested, this, &LibrarySidebar::agendaRequested);
    // Escape inside the sidebar leaves the filter panel.
    _escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    _escape->setEnabled(false);
    connect(_escape, &QShortcut::activated, this, [this] { setFilterPanelOpen(false); });
    connect(_tree, &NoteGroupTree::contextMenuRequested, this, &LibrarySidebar::contextMenuRequested);
    connect(_model, &NoteListModel::displayedChanged, this, &LibrarySidebar::updateChip);
    connect(_model, &NoteListModel::displayedChanged, this, &LibrarySidebar::updateParts);
    setChinese(QLocale().language() == QLocale::Chinese);
    showBody();
}

QString LibrarySidebar::tr2(const char* en, const char* zh) const
{
    return _chinese ? QString::fromUtf8(zh) : QString::fromUtf8(en);
}

QToolButton* LibrarySidebar::modeTab(ListMode mode) const
{
    for (const auto& [m, tab] : _tabs)
        if (m == mode)
            return tab;
    return nullptr;
}

void LibrarySidebar::setChinese(bool chinese)
{
    _chinese = chinese;
    _search->setPlaceholderText(tr2("Search title/content/tags…", "搜索 标题/正文/标签…"));
    _newNote->setToolTip(tr2("New Note", "新建笔记"));
    _chip->setToolTip(tr2("Clear Filters", "清空筛选"));
    _sort->setToolTip(tr2("Sort", "排序"));
    _filterButton->setToolTip(tr2("Filter", "筛选"));
    for (const TabText& t : kTabs) {
        QToolButton* tab = modeTab(t.mode);
        tab->setText(tr2(t.en, t.zh));
        tab->setToolTip(tab->text());
    }
    _filterPanel->setChinese(chinese);
    _focus->setChinese(chinese);
    _welcome->setChinese(chinese);
    findChild<CalendarPanel*>()->setChinese(chinese);
    _signals->setChinese(chinese);
    _tree->setChinese(chinese);
    buildSortMenu();
    updateChip();
    updateParts();
}

void LibrarySidebar::buildSortMenu()
{
    auto* menu = new QMenu(_sort);
    auto* group = new QActionGroup(menu);
    const std::pair<NoteSortBy, std::pair<const char*, const char*>> items[] = {
        {NoteSortBy::updated, {"Modified time", "修改时间"}}, {NoteSortBy::created, {"Created time", "创建时间"}},
        {NoteSortBy::title, {"Title", "标题"}},               {NoteSortBy::remindAt, {"Reminder time", "提醒时间"}},
        {NoteSortBy::fileSize, {"File size", "文件大小"}},
    };
    for (const auto& [key, label] : items) {
        QAction* a = menu->addAction(tr2(label.first, label.second));
        a->setCheckable(true);
        a->setChecked(_model->sortBy() == key);
        a->setData(int(key));
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, key = key] { _model->setSortBy(key); });
    }
    if (QMenu* old = _sort->menu())
        old->deleteLater();
    _sort->setMenu(menu);
}

void LibrarySidebar::setListMode(ListMode mode)
{
    if (mode == _mode && !filterPanelOpen())
        return;
    // Choosing the date tree starts it with every group collapsed.
    if (mode == ListMode::dateTree && mode != _mode)
        _tree->clearExpansion();
    const bool changed = mode != _mode;
    _mode = mode;
    if (filterPanelOpen())
        _body->setCurrentIndex(kListPage); // showBody picks the page
    showBody();
    if (changed)
        Q_EMIT listModeChanged(mode);
}

void LibrarySidebar::setFilterPanelOpen(bool open)
{
    if (open == filterPanelOpen())
        return;
    _body->setCurrentIndex(open ? kFilterPage : kListPage);
    showBody();
}

void LibrarySidebar::setWelcomePanelActive(bool active)
{
    if (active == _welcomeActive)
        return;
    _welcomeActive = active;
    if (active)
        updateParts();
    showBody();
}

bool LibrarySidebar::filterPanelOpen() const { return _body->currentIndex() == kFilterPage; }

void LibrarySidebar::setTagView(QWidget* view)
{
    if (_tagView || !view)
        return;
    _tagView = view;
    _body->addWidget(view);
    auto* tab = new QToolButton(this);
    tab->setObjectName(QStringLiteral("libraryModeTags"));
    tab->setText(tr2("Tags", "标签"));
    tab->setCheckable(true);
    tab->setAutoRaise(true);
    connect(tab, &QToolButton::clicked, this, [this] { setListMode(ListMode::tagTree); });
    _tabs.emplace_back(ListMode::tagTree, tab);
    _modeRow->insertWidget(int(_tabs.size()) - 1, tab);
}

void LibrarySidebar::showBody()
{
    const bool filter = filterPanelOpen();
    if (!filter) {
        switch (_mode) {
        case ListMode::cardGrid:
            _body->setCurrentIndex(kGridPage);
            break;
        case ListMode::calendar:
            _body->setCurrentIndex(kCalendarPage);
            updateParts();
            break;
        case ListMode::dateTree:
        case ListMode::flat:
            _tree->setShape(_mode == ListMode::flat ? NoteGroupTree::Shape::dayGroups : NoteGroupTree::Shape::dateTree);
            _body->setCurrentIndex(kTreePage);
            break;
        case ListMode::tagTree:
            _body->setCurrentIndex(_tagView ? _body->indexOf(_tagView) : int(kListPage));
            break;
        default:
            _body->setCurrentIndex(kListPage);
            break;
        }
    }
    for (const auto& [m, tab] : _tabs) {
        const bool current = m == _mode && !filter;
        tab->setChecked(current);
        QFont f = tab->font();
        f.setWeight(current ? QFont::DemiBold : QFont::Normal);
        tab->setFont(f);
    }
    _filterButton->setChecked(filter);
    _escape->setEnabled(filter);
    _focus->setVisible(!filter && !_welcomeActive);
    _welcome->setVisible(!filter && _welcomeActive);
    // Sorting applies to the flat bodies only.
    _sort->setVisible(_mode == ListMode::titles || _mode == ListMode::flat || _mode == ListMode::cardGrid);
    if (filter)
        _filterPanel->setFilters(_model->filters());
}

void LibrarySidebar::setFocusFilter(FocusFilter focus)
{
    LibraryFilters f = _model->filters();
    f.focus = focus;
    _model->setFilters(f);
}

void LibrarySidebar::applySearch()
{
    _model->setKeyword(_search->text());
}

QString LibrarySidebar::resultChipText() const { return _chip->isVisible() || !_chip->text().isEmpty() ? _chip->text() : QString(); }

void LibrarySidebar::updateChip()
{
    const int n = _model->rowCount();
    const bool searching = !_search->text().trimmed().isEmpty();
    _chip->setText(searching ? (n >= 100 ? QStringLiteral("99+ ✕") : QStringLiteral("%1 ✕").arg(n)) : QString());
    _chip->setVisible(searching);
    QPalette pal = _chip->palette();
    pal.setColor(QPalette::ButtonText, n == 0 ? QColor(0xB3261E) : palette().color(QPalette::Highlight));
    _chip->setPalette(pal);
}

void LibrarySidebar::updateParts()
{
    const LibraryFilters& filters = _model->filters();
    const int dims = filters.activeDimensionCount();
    _filterButton->setText(dims > 0 ? QStringLiteral("⚲ %1").arg(dims) : QStringLiteral("⚲"));
    const qint64 now = _model->nowMs();
    LibraryFilters unfocused = filters;
    unfocused.focus = FocusFilter::none;
    const std::vector<const NoteEntry*> pool = _model->notesPassing(unfocused);
    const FocusCounts counts = focusCounts(pool, now);
    std::vector<std::pair<QString, QString>> previews;
    for (int i : counts.previews)
        previews.emplace_back(pool[size_t(i)]->id(), pool[size_t(i)]->meta.title);
    // The focus area counts six dimensions: kind, tags, time, hidden, pinned, locked.
    const int focusActive = int(filters.kind.has_value()) + int(!filters.selectedTags.isEmpty()) +
                            int(filters.timeRange.has_value()) + int(filters.showHidden) + int(filters.pinnedOnly) +
                            int(filters.locked.has_value());
    _focus->setState(counts, filters.focus, focusActive, previews);
    if (_mode == ListMode::calendar)
        findChild<CalendarPanel*>()->setNotes(_model->notesPassing(filters));
    if (_welcomeActive) {
        const std::vector<const NoteEntry*> shown = _model->notesPassing(filters);
        const WelcomeCounts welcome = welcomeCounts(shown, now);
        std::vector<std::pair<QString, QString>> recent;
        for (int i : welcome.recent)
            recent.emplace_back(shown[size_t(i)]->id(), shown[size_t(i)]->meta.title);
        _welcome->setState(welcome.today, welcome.thisWeek, recent);
    }
    // The signals bar leaves the tag and pinned-only filters out.
    LibraryFilters signalFilters = filters;
    signalFilters.selectedTags.clear();
    signalFilters.pinnedOnly = false;
    _signals->setCounts(signalCounts(_model->notesPassing(signalFilters), now));
    if (filterPanelOpen())
        _filterPanel->setFilters(filters);
}

QStringList LibrarySidebar::selectedIds() const
{
    QStringList ids;
    const auto rows = _list->selectionModel()->selectedRows();
    for (const QModelIndex& i : rows)
        ids.append(i.data(NoteListModel::IdRole).toString());
    return ids;
}

} // namespace zn
