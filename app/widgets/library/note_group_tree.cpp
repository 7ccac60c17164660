#include "widgets/library/note_group_tree.h"

#include "services/library/library_groups.h"
#include "services/library/note_list_model.h"
#include "widgets/library/note_list_delegate.h"

#include <QScrollBar>
#include <QLocale>

#include <algorithm>
#include <functional>

namespace zn {
namespace {

const QString kPinnedKey = QStringLiteral("pinned");
const QString kMoreKey = QStringLiteral("pinned-more");

// Note rows paint as list tiles; group rows keep the tree's own look.
class GroupTreeDelegate : public NoteListDelegate {
public:
    using NoteListDelegate::NoteListDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.data(NoteListModel::IdRole).isValid())
            NoteListDelegate::paint(p, option, index);
        else
            QStyledItemDelegate::paint(p, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.data(NoteListModel::IdRole).isValid())
            return NoteListDelegate::sizeHint(option, index);
        const QSize s = QStyledItemDelegate::sizeHint(option, index);
        return {s.width(), std::max(s.height(), option.fontMetrics.height() + 12)};
    }
};

} // namespace

NoteGroupTree::NoteGroupTree(NoteListModel* model, QWidget* parent) : QTreeWidget(parent), _model(model)
{
    setObjectName(QStringLiteral("libraryGroupTree"));
    setHeaderHidden(true);
    setColumnCount(1);
    setIndentation(12);
    setFrameShape(QFrame::NoFrame);
    setUniformRowHeights(false);
    setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setItemDelegate(new GroupTreeDelegate(this));
    setExpandsOnDoubleClick(false);
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (_building)
            return;
        const QString key = item->data(0, kKeyRole).toString();
        if (key == kPinnedKey)
            _pinnedCollapsed = false;
        else if (!key.isEmpty())
            _expanded[key] = true;
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (_building)
            return;
        const QString key = item->data(0, kKeyRole).toString();
        if (key == kPinnedKey)
            _pinnedCollapsed = true;
        else if (!key.isEmpty())
            _expanded[key] = false;
    });
    auto activate = [this](QTreeWidgetItem* item) {
        if (!item)
            return;
        const QVariant id = item->data(0, NoteListModel::IdRole);
        if (id.isValid()) {
            Q_EMIT noteActivated(id.toString());
            return;
        }
        const QString key = item->data(0, kKeyRole).toString();
        if (key == kMoreKey) {
            _pinnedExpanded = !_pinnedExpanded;
            QMetaObject::invokeMethod(this, &NoteGroupTree::rebuild, Qt::QueuedConnection);
        } else if (item->childCount() > 0) {
            item->setExpanded(!item->isExpanded());
        }
    };
    connect(this, &QTreeWidget::itemClicked, this, [activate](QTreeWidgetItem* item) { activate(item); });
    // Enter (and a double click) act like a click, unless the style already activates on one.
    connect(this, &QTreeWidget::itemActivated, this, [this, activate](QTreeWidgetItem* item) {
        if (!style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, this))
            activate(item);
    });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QTreeWidgetItem* item = itemAt(pos);
        const QVariant id = item ? item->data(0, NoteListModel::IdRole) : QVariant();
        if (id.isValid())
            Q_EMIT contextMenuRequested(viewport()->mapToGlobal(pos), {id.toString()});
    });
    connect(_model, &NoteListModel::displayedChanged, this, [this] {
        if (isVisible())
            rebuild();
    });
}

void NoteGroupTree::showEvent(QShowEvent* e)
{
    rebuild(); // changes while hidden were skipped
    QTreeWidget::showEvent(e);
}

QString NoteGroupTree::tr2(const char* en, const char* zh) const
{
    return _chinese ? QString::fromUtf8(zh) : QString::fromUtf8(en);
}

void NoteGroupTree::setShape(Shape shape)
{
    _shape = shape;
    rebuild();
}

void NoteGroupTree::setChinese(bool chinese)
{
    _chinese = chinese;
    rebuild();
}

void NoteGroupTree::clearExpansion()
{
    _expanded.clear();
    rebuild();
}

QTreeWidgetItem* NoteGroupTree::noteItem(int modelRow, QTreeWidgetItem* parent)
{
    auto* item = new QTreeWidgetItem(parent);
    const QModelIndex at = _model->index(modelRow);
    for (int role : {int(Qt::DisplayRole), int(NoteListModel::IdRole), int(NoteListModel::PathRole),
                     int(NoteListModel::UpdatedMsRole), int(NoteListModel::PinnedRole), int(NoteListModel::TagsRole),
                     int(NoteListModel::SnippetRole), int(NoteListModel::LockedRole), int(NoteListModel::KindRole)})
        item->setData(0, role, at.data(role));
    item->setToolTip(0, at.data(Qt::DisplayRole).toString());
    return item;
}

QTreeWidgetItem* NoteGroupTree::groupItem(const QString& key, const QString& text, QTreeWidgetItem* parent)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, text);
    item->setData(0, kKeyRole, key);
    QFont f = font();
    f.setWeight(QFont::DemiBold);
    item->setFont(0, f);
    if (!_expanded.contains(key))
        _expanded.insert(key, false);
    return item;
}

void NoteGroupTree::addPinnedCard()
{
    std::vector<std::pair<qint64, int>> pinned;
    for (int r = 0; r < _model->rowCount(); ++r)
        if (_model->index(r).data(NoteListModel::PinnedRole).toBool())
            pinned.emplace_back(_model->index(r).data(NoteListModel::UpdatedMsRole).toLongLong(), r);
    if (pinned.empty() || _model->filters().pinnedOnly)
        return;
    std::stable_sort(pinned.begin(), pinned.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    const int n = int(pinned.size());
    auto* card = new QTreeWidgetItem(this);
    card->setText(0, tr2("Pinned Notes", "置顶笔记") + QStringLiteral("  ·  %1").arg(n));
    card->setToolTip(0, _pinnedCollapsed ? tr2("Show Pinned", "显示置顶") : tr2("Hide Pinned", "隐藏置顶"));
    card->setData(0, kKeyRole, kPinnedKey);
    QFont f = font();
    f.setWeight(QFont::DemiBold);
    card->setFont(0, f);
    card->setForeground(0, palette().color(QPalette::Highlight));
    const int shown = _pinnedExpanded ? n : 1;
    for (int i = 0; i < shown; ++i)
        noteItem(pinned[size_t(i)].second, card);
    if (n > 1) {
        auto* more = new QTreeWidgetItem(card);
        more->setData(0, kKeyRole, kMoreKey);
        more->setText(0, _pinnedExpanded ? tr2("Fold Up", "收起")
                                         : (_chinese ? QStringLiteral("展开更多 (%1)") : QStringLiteral("Expand More (%1)")).arg(n - 1));
        more->setForeground(0, palette().color(QPalette::Highlight));
    }
    card->setExpanded(!_pinnedCollapsed);
}

void NoteGroupTree::rebuild()
{
    _building = true;
    const QString current = currentItem() ? currentItem()->data(0, NoteListModel::IdRole).toString() : QString();
    const int scroll = verticalScrollBar()->value();
    clear();
    addPinnedCard();
    const std::vector<const NoteEntry*> notes = _model->displayedNotes();
    const bool searching = !_model->keyword().isEmpty();
    const QLocale locale = _chinese ? QLocale(QLocale::Chinese, QLocale::China) : QLocale(QLocale::English);
    if (_shape == Shape::dayGroups) {
        // Pinned only leaves no card, so the pinned notes take their days.
        for (const DayGroup& g : groupByDay(notes, _model->filters().pinnedOnly)) {
            QTreeWidgetItem* group =
                groupItem(g.key, QStringLiteral("%1    %2").arg(g.key).arg(g.rows.size()), nullptr);
            for (int r : g.rows)
                noteItem(r, group);
            group->setExpanded(_expanded.value(g.key));
        }
    } else {
        for (const DateTreeYear& y : groupByDate(notes)) {
            const QString yk = yearGroupKey(y.year);
            QTreeWidgetItem* year = groupItem(yk, _chinese ? QStringLiteral("%1年").arg(y.year) : QString::number(y.year), nullptr);
            QFont big = year->font(0);
            big.setPointSizeF(big.pointSizeF() * 1.2);
            big.setWeight(QFont::Bold);
            year->setFont(0, big);
            for (const DateTreeMonth& m : y.months) {
                const QString mk = monthGroupKey(y.year, m.month);
                const QString title = _chinese ? QStringLiteral("共 %1 条笔记").arg(m.count)
                                               : QStringLiteral("Total %1 notes").arg(m.count);
                QTreeWidgetItem* month = groupItem(
                    mk, QStringLiteral("%1  ·  %2").arg(locale.monthName(m.month, QLocale::ShortFormat), title), year);
                for (const DateTreeDay& d : m.days) {
                    const QString dk = dayGroupKey(y.year, m.month, d.day);
                    const QString dayText = _chinese ? QStringLiteral("%1日").arg(d.day, 2, 10, QLatin1Char('0'))
                                                     : QStringLiteral("%1").arg(d.day, 2, 10, QLatin1Char('0'));
                    const QString countText = _chinese ? QStringLiteral("%1条").arg(d.rows.size()) : QString::number(d.rows.size());
                    QTreeWidgetItem* day = groupItem(dk, QStringLiteral("%1    %2").arg(dayText, countText), month);
                    std::vector<int> rows = d.rows;
                    if (!searching) // the model's order is the score order while searching
                        std::stable_sort(rows.begin(), rows.end(), [&notes](int a, int b) {
                            return noteUpdatedMs(*notes[size_t(a)]) > noteUpdatedMs(*notes[size_t(b)]);
                        });
                    for (int r : rows)
                        noteItem(r, day);
                    day->setExpanded(_expanded.value(dk));
                }
                month->setExpanded(_expanded.value(mk));
            }
            year->setExpanded(_expanded.value(yk));
        }
    }
    if (!current.isEmpty()) {
        for (QTreeWidgetItemIterator it(this); *it; ++it)
            if ((*it)->data(0, NoteListModel::IdRole).toString() == current) {
                setCurrentItem(*it);
                break;
            }
    }
    verticalScrollBar()->setValue(scroll);
    _building = false;
}

QTreeWidgetItem* NoteGroupTree::itemForKey(const QString& key) const
{
    for (QTreeWidgetItemIterator it(const_cast<NoteGroupTree*>(this)); *it; ++it)
        if ((*it)->data(0, kKeyRole).toString() == key)
            return *it;
    return nullptr;
}

QStringList NoteGroupTree::noteIdsUnder(const QString& key) const
{
    QStringList ids;
    std::function<void(QTreeWidgetItem*)> collect = [&](QTreeWidgetItem* item) {
        for (int i = 0; i < item->childCount(); ++i) {
            QTreeWidgetItem* child = item->child(i);
            if (auto id = child->data(0, NoteListModel::IdRole); id.isValid())
                ids.append(id.toString());
            collect(child);
        }
    };
    if (QTreeWidgetItem* root = itemForKey(key))
        collect(root);
    return ids;
}

} // namespace zn
