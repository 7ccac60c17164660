#include "widgets/library/library_sidebar.h"

#include "services/library/note_list_model.h"
#include "widgets/library/note_list_delegate.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zn {

LibrarySidebar::LibrarySidebar(NoteListModel* model, QWidget* parent)
    : QWidget(parent), _model(model), _search(new QLineEdit(this)), _chip(new QToolButton(this)),
      _newNote(new QToolButton(this)), _sort(new QToolButton(this)), _count(new QLabel(this)), _list(new QListView(this)),
      _debounce(new QTimer(this))
{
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

    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    searchRow->addWidget(_search, 1);
    searchRow->addWidget(_chip);
    searchRow->addWidget(_newNote);
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(_count, 1);
    modeRow->addWidget(_sort);

    _list->setObjectName(QStringLiteral("libraryList"));
    _list->setModel(_model);
    _list->setItemDelegate(new NoteListDelegate(_list));
    _list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    _list->setUniformItemSizes(false);
    _list->setMouseTracking(true);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 6, 6);
    layout->setSpacing(8);
    layout->addLayout(searchRow);
    layout->addLayout(modeRow);
    layout->addWidget(_list, 1);

    _debounce->setSingleShot(true);
    _debounce->setInterval(kSearchDebounceMs);
    connect(_search, &QLineEdit::textChanged, _debounce, qOverload<>(&QTimer::start));
    connect(_debounce, &QTimer::timeout, this, &LibrarySidebar::applySearch);
    connect(_chip, &QToolButton::clicked, this, [this] {
        _search->clear();
        applySearch();
    });
    connect(_newNote, &QToolButton::clicked, this, &LibrarySidebar::newNoteRequested);
    connect(_list, &QListView::activated, this, [this](const QModelIndex& index) {
        Q_EMIT noteActivated(index.data(NoteListModel::IdRole).toString());
    });
    // A plain click opens the note too, unless the style already activates on one click.
    connect(_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, _list))
            return;
        if (_list->selectionModel()->selectedIndexes().size() <= 1)
            Q_EMIT noteActivated(index.data(NoteListModel::IdRole).toString());
    });
    connect(_list, &QListView::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex at = _list->indexAt(pos);
        if (!at.isValid())
            return;
        QStringList ids = selectedIds();
        const QString id = at.data(NoteListModel::IdRole).toString();
        if (!ids.contains(id))
            ids = {id};
        Q_EMIT contextMenuRequested(_list->viewport()->mapToGlobal(pos), ids);
    });
    connect(_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { Q_EMIT selectionChanged(selectedIds()); });
    connect(_model, &NoteListModel::displayedChanged, this, &LibrarySidebar::updateChip);
    setChinese(QLocale().language() == QLocale::Chinese);
}

QString LibrarySidebar::tr2(const char* en, const char* zh) const
{
    return _chinese ? QString::fromUtf8(zh) : QString::fromUtf8(en);
}

void LibrarySidebar::setChinese(bool chinese)
{
    _chinese = chinese;
    _search->setPlaceholderText(tr2("Search title/content/tags…", "搜索 标题/正文/标签…"));
    _newNote->setToolTip(tr2("New Note", "新建笔记"));
    _chip->setToolTip(tr2("Clear Filters", "清空筛选"));
    _sort->setToolTip(tr2("Sort", "排序"));
    buildSortMenu();
    updateChip();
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

void LibrarySidebar::applySearch()
{
    _model->setKeyword(_search->text());
}

QString LibrarySidebar::resultChipText() const { return _chip->isVisible() || !_chip->text().isEmpty() ? _chip->text() : QString(); }

void LibrarySidebar::updateChip()
{
    const int n = _model->rowCount();
    _count->setText(_chinese ? QStringLiteral("%1 篇笔记").arg(n) : QStringLiteral("%1 notes").arg(n));
    const bool searching = !_search->text().trimmed().isEmpty();
    _chip->setText(searching ? (n >= 100 ? QStringLiteral("99+ ✕") : QStringLiteral("%1 ✕").arg(n)) : QString());
    _chip->setVisible(searching);
    QPalette pal = _chip->palette();
    pal.setColor(QPalette::ButtonText, n == 0 ? QColor(0xB3261E) : palette().color(QPalette::Highlight));
    _chip->setPalette(pal);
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
