#include "widgets/library/filter_panel.h"

#include "services/library/library_actions.h"
#include "services/library/library_groups.h"
#include "widgets/library/pill_chip.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zn {
namespace {

const QDate kFirstPickable(1970, 1, 1);
const QDate kLastPickable(2100, 1, 1);

std::optional<QDate> pickDayDialog(QWidget* parent, QDate initial)
{
    QDialog dialog(parent);
    auto* calendar = new QCalendarWidget(&dialog);
    calendar->setDateRange(kFirstPickable, kLastPickable);
    calendar->setSelectedDate(initial);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(calendar);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return calendar->selectedDate();
}

std::optional<std::pair<QDate, QDate>> pickRangeDialog(QWidget* parent, QDate first, QDate last)
{
    QDialog dialog(parent);
    auto* from = new QDateEdit(first, &dialog);
    auto* to = new QDateEdit(last, &dialog);
    for (QDateEdit* e : {from, to}) {
        e->setCalendarPopup(true);
        e->setDateRange(kFirstPickable, kLastPickable);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    auto* form = new QFormLayout(&dialog);
    form->addRow(QStringLiteral("⟶"), from);
    form->addRow(QStringLiteral("⟵"), to);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    QDate a = from->date();
    QDate b = to->date();
    if (b < a)
        std::swap(a, b);
    return std::pair{a, b};
}

// The frame of one card: rounded, its border in the accent colour while the card's filter
// is on. Painted rather than styled, so it follows the palette it is given.
class FilterCardFrame : public QFrame {
public:
    FilterCardFrame(bool active, QWidget* parent = nullptr) : QFrame(parent), _active(active) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor border = _active ? palette().color(QPalette::Highlight) : palette().color(QPalette::WindowText);
        border.setAlphaF(_active ? 0.4 : 0.12);
        p.setPen(QPen(border, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }

private:
    bool _active;
};

PillChip* chip(QWidget* parent, const QString& objectName, const QString& text, bool selected, std::function<void()> onTap)
{
    auto* c = new PillChip(text, parent);
    c->setObjectName(objectName);
    c->setSelected(selected);
    QObject::connect(c, &QAbstractButton::clicked, c, [onTap = std::move(onTap)] { onTap(); });
    return c;
}

} // namespace

FilterPanel::FilterPanel(QWidget* parent)
    : QWidget(parent), _column(new QVBoxLayout(this)), _pickDay(pickDayDialog), _pickRange(pickRangeDialog)
{
    setObjectName(QStringLiteral("libraryFilterPanel"));
    _column->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

QString FilterPanel::tr2(const char* en, const char* zh) const
{
    return _chinese ? QString::fromUtf8(zh) : QString::fromUtf8(en);
}

void FilterPanel::setChinese(bool chinese)
{
    _chinese = chinese;
    rebuild();
}

void FilterPanel::setPickers(DayPicker day, RangePicker range)
{
    _pickDay = std::move(day);
    _pickRange = std::move(range);
}

void FilterPanel::setFilters(const LibraryFilters& filters)
{
    if (filters == _filters && _content)
        return;
    _filters = filters;
    rebuild();
}

void FilterPanel::change(const std::function<void(LibraryFilters&)>& edit)
{
    LibraryFilters next = _filters;
    edit(next);
    // Rebuilding deletes the chip whose click got us here: let it return first.
    QMetaObject::invokeMethod(this, [this, next] {
        setFilters(next);
        Q_EMIT filtersChanged(next);
    }, Qt::QueuedConnection);
}

QWidget* FilterPanel::card(const QString& objectName, const QString& title, bool active, QWidget* body)
{
    auto* frame = new FilterCardFrame(active);
    frame->setObjectName(objectName);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(10, 8, 10, 10);
    layout->setSpacing(6);
    auto* head = new QLabel(active ? title + QStringLiteral("  •") : title, frame);
    QFont f = head->font();
    f.setWeight(QFont::DemiBold);
    head->setFont(f);
    layout->addWidget(head);
    layout->addWidget(body);
    return frame;
}

QWidget* FilterPanel::timeRangeCard()
{
    auto* body = new QWidget;
    auto* flow = new ChipFlowLayout(body);
    const auto& range = _filters.timeRange;
    flow->addWidget(chip(body, QStringLiteral("filterAllDates"), tr2("All Dates", "全部日期"), !range,
                         [this] { change([](LibraryFilters& f) { f.timeRange.reset(); }); }));
    flow->addWidget(chip(body, QStringLiteral("filterSelectDay"), tr2("Select day…", "某日…"), false, [this] {
        const auto day = _pickDay(this, QDate::currentDate());
        if (day)
            change([r = dayRangeMs(*day)](LibraryFilters& f) { f.timeRange = r; });
    }));
    flow->addWidget(chip(body, QStringLiteral("filterRange"), tr2("Range…", "区间…"), false, [this] {
        QDate first = QDate::currentDate().addDays(-6);
        QDate last = QDate::currentDate();
        if (_filters.timeRange) {
            first = QDateTime::fromMSecsSinceEpoch(_filters.timeRange->first).date();
            last = QDateTime::fromMSecsSinceEpoch(_filters.timeRange->second).date();
        }
        const auto picked = _pickRange(this, first, last);
        if (picked)
            change([r = daysRangeMs(picked->first, picked->second)](LibraryFilters& f) { f.timeRange = r; });
    }));
    flow->addWidget(chip(body, QStringLiteral("filterThisMonth"), tr2("This Month", "本月"), false, [this] {
        change([r = monthRangeMs(QDate::currentDate())](LibraryFilters& f) { f.timeRange = r; });
    }));
    if (range) {
        const QString text = QDateTime::fromMSecsSinceEpoch(range->first).date().toString(Qt::ISODate) +
                             QStringLiteral(" — ") +
                             QDateTime::fromMSecsSinceEpoch(range->second).date().toString(Qt::ISODate);
        flow->addWidget(chip(body, QStringLiteral("filterRangeChip"), text, true,
                             [this] { change([](LibraryFilters& f) { f.timeRange.reset(); }); }));
    }
    return card(QStringLiteral("filterCardTime"), tr2("Time Range", "时间范围"), range.has_value(), body);
}

QWidget* FilterPanel::noteTypeCard()
{
    auto* body = new QWidget;
    auto* flow = new ChipFlowLayout(body);
    flow->addWidget(chip(body, QStringLiteral("filterAllTypes"), tr2("All Types", "所有类型"), !_filters.kind,
                         [this] { change([](LibraryFilters& f) { f.kind.reset(); }); }));
    const QMap<NoteKind, QString> labels = kindLabels(_chinese);
    for (auto it = labels.cbegin(); it != labels.cend(); ++it) {
        const NoteKind kind = it.key();
        flow->addWidget(chip(body, QStringLiteral("filterKind_%1").arg(int(kind)), it.value(), _filters.kind == kind,
                             [this, kind] {
                                 change([kind](LibraryFilters& f) {
                                     if (f.kind == kind)
                                         f.kind.reset();
                                     else
                                         f.kind = kind;
                                 });
                             }));
    }
    return card(QStringLiteral("filterCardKind"), tr2("Note Type", "笔记类型"), _filters.kind.has_value(), body);
}

QWidget* FilterPanel::statusCard()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    const bool dark = palette().color(QPalette::Window).lightnessF() < 0.5;
    struct Value {
        const char* value;
        const char* en;
        const char* zh;
        QColor color;
    };
    auto row = [&](const QString& prefix, std::optional<QString> LibraryFilters::*field, const std::vector<Value>& values) {
        auto* line = new QWidget(body);
        auto* flow = new ChipFlowLayout(line);
        flow->addWidget(chip(line, prefix + QStringLiteral("All"), tr2("All", "全部"), !(_filters.*field),
                             [this, field] { change([field](LibraryFilters& f) { (f.*field).reset(); }); }));
        for (const Value& v : values) {
            const QString value = QString::fromLatin1(v.value);
            PillChip* c = chip(line, prefix + value, tr2(v.en, v.zh), _filters.*field == value, [this, field, value] {
                change([field, value](LibraryFilters& f) {
                    if (f.*field == value)
                        (f.*field).reset();
                    else
                        f.*field = value;
                });
            });
            if (v.color.isValid())
                c->setActiveColor(v.color);
            flow->addWidget(c);
        }
        column->addWidget(line);
    };
    row(QStringLiteral("filterStatus_"), &LibraryFilters::taskStatus,
        {{"pending", "Pending", "待处理", {}},
         {"in_progress", "In progress", "进行中", {}},
         {"completed", "Completed", "已完成", dark ? QColor(0x8FCFB8) : QColor(0x3B6B5A)}});
    auto* caption = new QLabel(tr2("Priority", "优先级"), body);
    column->addWidget(caption);
    row(QStringLiteral("filterPriority_"), &LibraryFilters::taskPriority,
        {{"low", "Low", "低", {}},
         {"medium", "Medium", "中", {}},
         {"high", "High", "高", dark ? QColor(0xF0B050) : QColor(0x9A5B00)},
         {"urgent", "Urgent", "紧急", dark ? QColor(0xF2B8B5) : QColor(0xB3261E)}});
    return card(QStringLiteral("filterCardStatus"), tr2("Status", "状态"),
                _filters.taskStatus.has_value() || _filters.taskPriority.has_value(), body);
}

QWidget* FilterPanel::advancedCard()
{
    auto* body = new QWidget;
    auto* flow = new ChipFlowLayout(body);
    flow->addWidget(chip(body, QStringLiteral("filterPinnedOnly"), tr2("Pinned Only", "仅置顶"), _filters.pinnedOnly,
                         [this] { change([](LibraryFilters& f) { f.pinnedOnly = !f.pinnedOnly; }); }));
    flow->addWidget(chip(body, QStringLiteral("filterShowHidden"), tr2("Show Hidden", "显示隐藏"), _filters.showHidden,
                         [this] { change([](LibraryFilters& f) { f.showHidden = !f.showHidden; }); }));
    flow->addWidget(chip(body, QStringLiteral("filterLocked"), tr2("Locked Notes", "已锁定笔记"), _filters.locked == true,
                         [this] {
                             change([](LibraryFilters& f) {
                                 if (f.locked == true)
                                     f.locked.reset();
                                 else
                                     f.locked = true;
                             });
                         }));
    const bool active = _filters.pinnedOnly || _filters.showHidden || _filters.locked.has_value();
    return card(QStringLiteral("filterCardAdvanced"), tr2("Advanced Options", "高级选项"), active, body);
}

void FilterPanel::rebuild()
{
    if (_content) {
        _content->hide();
        _content->deleteLater();
    }
    _content = new QWidget(this);
    auto* layout = new QVBoxLayout(_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    const int active = _filters.activeDimensionCount();
    if (active > 0) {
        auto* header = new QWidget(_content);
        auto* row = new QHBoxLayout(header);
        row->setContentsMargins(2, 0, 2, 0);
        auto* count = new QLabel(_chinese ? QStringLiteral("%1 项生效").arg(active) : QStringLiteral("%1 active").arg(active),
                                 header);
        count->setObjectName(QStringLiteral("filterActiveCount"));
        auto* clear = new QPushButton(tr2("Clear", "清除"), header);
        clear->setObjectName(QStringLiteral("filterClearAll"));
        clear->setFlat(true);
        QPalette pal = clear->palette();
        pal.setColor(QPalette::ButtonText, palette().color(QPalette::Window).lightnessF() < 0.5 ? QColor(0xF2B8B5)
                                                                                                 : QColor(0xB3261E));
        clear->setPalette(pal);
        connect(clear, &QPushButton::clicked, this, [this] {
            change([](LibraryFilters& f) {
                f.timeRange.reset();
                f.kind.reset();
                f.locked.reset();
                f.taskStatus.reset();
                f.taskPriority.reset();
                f.pinnedOnly = false;
                f.showHidden = false;
                f.selectedTags.clear();
            });
            Q_EMIT message(tr2("Filters cleared", "已清除筛选"));
        });
        row->addWidget(count, 1);
        row->addWidget(clear);
        layout->addWidget(header);
    }
    layout->addWidget(timeRangeCard());
    layout->addWidget(noteTypeCard());
    if (_filters.kind == NoteKind::task || _filters.taskStatus || _filters.taskPriority)
        layout->addWidget(statusCard());
    layout->addWidget(advancedCard());
    layout->addStretch(1);
    _column->addWidget(_content);
}

} // namespace zn
