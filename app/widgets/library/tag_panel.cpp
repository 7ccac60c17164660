#include "widgets/library/tag_panel.h"

#include "services/tags/tag_service_v2.h"
#include "widgets/library/pill_chip.h"
#include "widgets/library/tag_tree_view.h"
#include "widgets/tags/tag_chip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zn {

TagPanel::TagPanel(QWidget* parent)
    : QWidget(parent), _tree(new TagTreeView(this)), _stack(new QStackedWidget(this)), _facet(new QScrollArea(this)),
      _usage(new QScrollArea(this)), _sortButton(new QToolButton(this)), _levelButton(new QToolButton(this))
{
    setObjectName(QStringLiteral("libraryTagPanel"));
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(4);
    for (SubView v : {SubView::hierarchy, SubView::facet, SubView::usage}) {
        auto* tab = new QToolButton(this);
        tab->setCheckable(true);
        tab->setAutoRaise(true);
        connect(tab, &QToolButton::clicked, this, [this, v] { setSubView(v); });
        _tabs.emplace_back(v, tab);
        header->addWidget(tab);
    }
    header->addStretch(1);
    for (QToolButton* b : {_sortButton, _levelButton}) {
        b->setAutoRaise(true);
        b->setPopupMode(QToolButton::InstantPopup);
        header->addWidget(b);
    }
    for (QScrollArea* area : {_facet, _usage}) {
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
    }
    _stack->addWidget(_tree);
    _stack->addWidget(_facet);
    _stack->addWidget(_usage);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addLayout(header);
    layout->addWidget(_stack, 1);
    connect(_tree, &TagTreeView::sortModeChanged, this, [this] { buildMenus(); });
    setChinese(false);
}

QString TagPanel::tr2(const char* en, const char* zh) const
{
    return _chinese ? QString::fromUtf8(zh) : QString::fromUtf8(en);
}

QToolButton* TagPanel::tab(SubView view) const
{
    for (const auto& [v, b] : _tabs) {
        if (v == view)
            return b;
    }
    return nullptr;
}

void TagPanel::setService(TagServiceV2* service)
{
    if (_service)
        disconnect(_service, nullptr, this, nullptr);
    _service = service;
    _tree->setService(service);
    if (_service)
        connect(_service, &TagServiceV2::updated, this, &TagPanel::rebuildLists);
    rebuildLists();
}

void TagPanel::setNotes(QList<TagTreeNote> notes)
{
    _notes = notes;
    _tree->setNotes(std::move(notes));
    rebuildLists();
    buildMenus();
}

void TagPanel::setChinese(bool chinese)
{
    _chinese = chinese;
    _tree->setChinese(chinese);
    tab(SubView::hierarchy)->setText(tr2("Hierarchy", "层级"));
    tab(SubView::facet)->setText(tr2("Category", "分类"));
    tab(SubView::usage)->setText(tr2("Frequent", "常用"));
    for (const auto& [v, b] : _tabs)
        b->setToolTip(b->text());
    _sortButton->setToolTip(tr2("Tag sort order", "标签排序方式"));
    _levelButton->setToolTip(tr2("Expand Level", "展开层级"));
    buildMenus();
    setSubView(_subView);
    rebuildLists();
}

void TagPanel::setSubView(SubView view)
{
    _subView = view;
    _stack->setCurrentIndex(int(view));
    for (const auto& [v, b] : _tabs) {
        b->setChecked(v == view);
        QFont f = b->font();
        f.setWeight(v == view ? QFont::DemiBold : QFont::Normal);
        b->setFont(f);
    }
    _sortButton->setVisible(view == SubView::hierarchy);
    _levelButton->setVisible(view == SubView::hierarchy);
}

void TagPanel::buildMenus()
{
    auto* sortMenu = new QMenu(_sortButton);
    struct SortItem {
        TagSortMode mode;
        const char* en;
        const char* zh;
        const char* glyph;
    };
    const SortItem items[] = {{TagSortMode::name, "Sort by Name", "按名称排序", "A\u2193"},
                              {TagSortMode::usage, "Sort by Usage", "按使用频率排序", "\u2587"},
                              {TagSortMode::created, "Sort by Created", "按创建时间排序", "\u25F7"},
                              {TagSortMode::custom, "Sort by Custom Order", "按自定义序号排序", "\u21C5"}};
    for (const SortItem& item : items) {
        QAction* a = sortMenu->addAction(tr2(item.en, item.zh));
        a->setCheckable(true);
        a->setChecked(_tree->sortMode() == item.mode);
        connect(a, &QAction::triggered, this, [this, mode = item.mode] { _tree->setSortMode(mode); });
        if (_tree->sortMode() == item.mode)
            _sortButton->setText(QString::fromUtf8(item.glyph));
    }
    delete _sortButton->menu();
    _sortButton->setMenu(sortMenu);

    auto* levelMenu = new QMenu(_levelButton);
    connect(levelMenu->addAction(tr2("Collapse All", "折叠全部")), &QAction::triggered, this,
            [this] { _tree->expandToLevel(0); });
    levelMenu->addSeparator();
    const int deepest = _tree->tree().deepestLevel;
    const int k = std::clamp(deepest + 1, 1, 5);
    for (int i = 1; i <= k; ++i) {
        const QString text = _chinese ? QStringLiteral("展开 %1 层").arg(i) : QStringLiteral("Expand %1 levels").arg(i);
        connect(levelMenu->addAction(text), &QAction::triggered, this, [this, i] { _tree->expandToLevel(i); });
    }
    if (deepest > 4)
        connect(levelMenu->addAction(tr2("Expand All", "展开全部")), &QAction::triggered, this,
                [this] { _tree->expandToLevel(1 << 20); });
    delete _levelButton->menu();
    _levelButton->setMenu(levelMenu);
    _levelButton->setText(QStringLiteral("\u2195"));
}

void TagPanel::setSelectedTags(QStringList tags)
{
    _selected = std::move(tags);
    rebuildLists();
    if (_onSelection)
        _onSelection(_selected);
}

void TagPanel::toggleTag(const QString& tag, bool on)
{
    if (on) {
        if (!_selected.contains(tag))
            _selected.append(tag);
        if (_service)
            _service->recordTagUsage(tag);
    } else {
        _selected.removeAll(tag);
    }
    // Rebuilt after this click has been handled: the chip that was clicked goes away.
    QMetaObject::invokeMethod(this, [this] { setSelectedTags(_selected); }, Qt::QueuedConnection);
}

void TagPanel::rebuildLists()
{
    // Tag counts over the notes in view; the date labels of older notes never count.
    QStringList order;
    QHash<QString, int> counts;
    for (const TagTreeNote& n : std::as_const(_notes)) {
        for (const QString& t : n.tags) {
            if (t.trimmed().isEmpty() || TagTreeBuilder::isDateLabel(t))
                continue;
            if (!counts.contains(t))
                order.append(t);
            ++counts[t];
        }
    }
    auto fill = [this, &counts](QScrollArea* area, const QStringList& tags, const QString& title) {
        auto* page = new QWidget;
        auto* v = new QVBoxLayout(page);
        if (counts.isEmpty()) {
            auto* none = new QLabel(tr2("No tags yet", "暂无标签"), page);
            none->setAlignment(Qt::AlignCenter);
            v->addWidget(none, 1);
            area->setWidget(page);
            return;
        }
        if (!title.isEmpty())
            v->addWidget(new QLabel(title, page));
        auto* flowHost = new QWidget(page);
        auto* flow = new ChipFlowLayout(flowHost, 6);
        for (const QString& t : tags) {
            TagChipSpec spec;
            spec.label = t;
            spec.style = _service ? _service->getStyle(_service->findActiveTagIdByName(t).value_or(t)) : TagStyle();
            spec.count = counts.value(t);
            spec.selectable = true;
            spec.selected = _selected.contains(t);
            auto* chip = new TagChip(spec, flowHost);
            chip->setObjectName(QStringLiteral("tagPick:") + t);
            chip->setFocusPolicy(Qt::TabFocus);
            chip->setOnSelected([this, t](bool on) { toggleTag(t, on); });
            flow->addWidget(chip);
        }
        v->addWidget(flowHost);
        if (!_selected.isEmpty()) {
            int matching = 0;
            for (const TagTreeNote& n : std::as_const(_notes)) {
                if (std::any_of(n.tags.begin(), n.tags.end(), [this](const QString& t) {
                        return _selected.contains(t, Qt::CaseInsensitive);
                    }))
                    ++matching;
            }
            auto* row = new QHBoxLayout;
            row->addWidget(new QLabel(tr2("Filter Results", "筛选结果") + QStringLiteral("  %1").arg(matching) +
                                          tr2(" notes", " 篇"),
                                      page));
            auto* clear = new QToolButton(page);
            clear->setText(tr2("Clear", "清除"));
            connect(clear, &QToolButton::clicked, this, [this] { setSelectedTags({}); });
            row->addStretch(1);
            row->addWidget(clear);
            v->addLayout(row);
        }
        v->addStretch(1);
        area->setWidget(page);
    };
    QStringList byCount = order;
    std::stable_sort(byCount.begin(), byCount.end(), [&counts](const QString& a, const QString& b) {
        return counts.value(a) != counts.value(b) ? counts.value(a) > counts.value(b) : a < b;
    });
    fill(_facet, byCount, QString());
    QStringList frequent;
    if (_service) {
        for (const QString& t : _service->getHotTags(12) + _service->getRecentTags(12)) {
            if (counts.contains(t) && !frequent.contains(t))
                frequent.append(t);
        }
    }
    for (const QString& t : std::as_const(byCount)) {
        if (frequent.size() >= 12)
            break;
        if (!frequent.contains(t))
            frequent.append(t);
    }
    fill(_usage, frequent, QString());
}

} // namespace zn
