#include "widgets/library/focus_stack.h"

#include "widgets/library/pill_chip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace zn {

FocusStack::FocusStack(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("libraryFocusStack"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    rebuild();
}

QString FocusStack::tr2(const char* en, const char* zh) const
{
    return _chinese ? QString::fromUtf8(zh) : QString::fromUtf8(en);
}

void FocusStack::setChinese(bool chinese)
{
    _chinese = chinese;
    rebuild();
}

void FocusStack::setCollapsed(bool collapsed)
{
    if (collapsed == _collapsed)
        return;
    _collapsed = collapsed;
    rebuild();
}

void FocusStack::setState(const FocusCounts& counts, FocusFilter focus, int activeFilters,
                          const std::vector<std::pair<QString, QString>>& previews)
{
    _counts = counts;
    _focus = focus;
    _activeFilters = activeFilters;
    _previews = previews;
    rebuild();
}

void FocusStack::rebuild()
{
    if (_content) {
        _content->hide();
        _content->deleteLater();
    }
    _content = new QWidget(this);
    layout()->addWidget(_content);
    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* pills = new QWidget(_content);
    auto* row = new QHBoxLayout(pills);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const std::tuple<FocusFilter, const char*, const char*, int, const char*> items[] = {
        {FocusFilter::today, "Today", "今天", _counts.today, "focusToday"},
        {FocusFilter::recent7, "Last 7 days", "近 7 天", _counts.recent7, "focusRecent7"},
        {FocusFilter::pinned, "Pinned", "置顶", _counts.pinned, "focusPinned"},
    };
    for (const auto& [value, en, zh, count, name] : items) {
        auto* pill = new PillChip(QStringLiteral("%1 %2").arg(tr2(en, zh)).arg(count), pills);
        pill->setObjectName(QString::fromLatin1(name));
        pill->setSelected(_focus == value);
        connect(pill, &QAbstractButton::clicked, this, [this, value = value] {
            const FocusFilter next = _focus == value ? FocusFilter::none : value;
            QMetaObject::invokeMethod(this, [this, next] { Q_EMIT focusChosen(next); }, Qt::QueuedConnection);
        });
        row->addWidget(pill);
    }
    row->addStretch(1);
    auto* fold = new QToolButton(pills);
    fold->setObjectName(QStringLiteral("focusCollapse"));
    fold->setAutoRaise(true);
    fold->setText(_collapsed ? QStringLiteral("▾") : QStringLiteral("▴"));
    fold->setToolTip(_collapsed ? tr2("Expand", "展开") : tr2("Collapse", "折叠"));
    connect(fold, &QToolButton::clicked, this, [this] {
        _collapsed = !_collapsed;
        QMetaObject::invokeMethod(this, [this] {
            rebuild();
            Q_EMIT collapsedChanged(_collapsed);
        }, Qt::QueuedConnection);
    });
    row->addWidget(fold);
    column->addWidget(pills);
    if (_collapsed)
        return;

    if (_activeFilters > 0) {
        auto* line = new QWidget(_content);
        auto* l = new QHBoxLayout(line);
        l->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(tr2("Filtering · ", "筛选中 · ") + QString::number(_activeFilters), line);
        label->setObjectName(QStringLiteral("focusFiltering"));
        auto* clear = new QToolButton(line);
        clear->setObjectName(QStringLiteral("focusClearFilters"));
        clear->setAutoRaise(true);
        clear->setText(tr2("Clear Filters", "清空筛选"));
        connect(clear, &QToolButton::clicked, this, &FocusStack::clearFiltersRequested);
        auto* more = new QToolButton(line);
        more->setAutoRaise(true);
        more->setText(tr2("Expand Filters", "展开筛选"));
        connect(more, &QToolButton::clicked, this, &FocusStack::expandFiltersRequested);
        l->addWidget(label, 1);
        l->addWidget(clear);
        l->addWidget(more);
        column->addWidget(line);
    }
    for (const auto& [id, title] : _previews) {
        auto* preview = new QToolButton(_content);
        preview->setObjectName(QStringLiteral("focusPreview"));
        preview->setAutoRaise(true);
        preview->setToolButtonStyle(Qt::ToolButtonTextOnly);
        preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const QString shown = title.trimmed().isEmpty() ? tr2("(Untitled)", "(无标题)") : title.trimmed();
        preview->setText(QStringLiteral("• ") + preview->fontMetrics().elidedText(shown, Qt::ElideRight, 260));
        preview->setToolTip(shown);
        connect(preview, &QToolButton::clicked, this, [this, id = id] { Q_EMIT noteActivated(id); });
        column->addWidget(preview);
    }
}

} // namespace zn
