#include "widgets/library/calendar_panel.h"

#include "models/note_entry.h"
#include "widgets/library/calendar_month.h"
#include "services/library/library_filters.h"
#include "services/library/library_groups.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zn {
namespace {

const char* const kCalendarWeekdaysEn[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kCalendarWeekdaysZh[] = {"日", "一", "二", "三", "四", "五", "六"};
const char* const kCalendarMonthsEn[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

QToolButton* calendarToggle(const QString& text, const QString& name, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setCheckable(true);
    b->setAutoRaise(true);
    return b;
}

} // namespace

CalendarPanel::CalendarPanel(QWidget* parent)
    : QFrame(parent), _month(QDate(_today.year(), _today.month(), 1)),
      _firstWeekday(int(QLocale().firstDayOfWeek()) % 7)
{
    setObjectName(QStringLiteral("libraryCalendar"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(4, 4, 4, 4);
    _column->setSpacing(6);

    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    _year = new QLabel(this);
    _year->setObjectName(QStringLiteral("calendarYear"));
    _monthName = new QLabel(this);
    _monthName->setObjectName(QStringLiteral("calendarMonth"));
    QFont big = _monthName->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setWeight(QFont::Bold);
    _monthName->setFont(big);
    titles->addWidget(_year);
    titles->addWidget(_monthName);
    header->addLayout(titles, 1);
    _notesToggle = calendarToggle(QString(), QStringLiteral("calendarNotesToggle"), this);
    _notesToggle->setChecked(true);
    connect(_notesToggle, &QToolButton::toggled, this, [this](bool on) {
        _showNotes = on;
        rebuildGrid();
    });
    _remindersToggle = calendarToggle(QString(), QStringLiteral("calendarRemindersToggle"), this);
    _dueToggle = calendarToggle(QString(), QStringLiteral("calendarDueToggle"), this);
    for (QToolButton* off : {_remindersToggle, _dueToggle})
        off->setEnabled(false);
    auto* prev = new QToolButton(this);
    prev->setObjectName(QStringLiteral("calendarPrevMonth"));
    prev->setArrowType(Qt::LeftArrow);
    prev->setAutoRaise(true);
    auto* next = new QToolButton(this);
    next->setObjectName(QStringLiteral("calendarNextMonth"));
    next->setArrowType(Qt::RightArrow);
    next->setAutoRaise(true);
    connect(prev, &QToolButton::clicked, this, [this] { showMonth(_month.addMonths(-1)); });
    connect(next, &QToolButton::clicked, this, [this] { showMonth(_month.addMonths(1)); });
    for (QWidget* w : std::initializer_list<QWidget*>{_notesToggle, _remindersToggle, _dueToggle, prev, next})
        header->addWidget(w);
    _column->addLayout(header);

    _weekdays = new QWidget(this);
    new QHBoxLayout(_weekdays);
    _weekdays->layout()->setContentsMargins(0, 0, 0, 0);
    _column->addWidget(_weekdays);

    auto* gridHost = new QWidget(this);
    _grid = new QGridLayout(gridHost);
    _grid->setContentsMargins(0, 0, 0, 0);
    _grid->setSpacing(2);
    for (int i = 0; i < CalendarMonth::kCells; ++i) {
        auto* cell = new QToolButton(gridHost);
        cell->setObjectName(QStringLiteral("calendarDay"));
        cell->setCheckable(true);
        cell->setAutoRaise(true);
        cell->setToolButtonStyle(Qt::ToolButtonTextOnly);
        cell->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        cell->setMinimumHeight(38);
        connect(cell, &QToolButton::clicked, this, [this, i] {
            selectDay(CalendarMonth::firstCell(_month, _firstWeekday).addDays(i));
        });
        _grid->addWidget(cell, i / 7, i % 7);
        _cells.push_back(cell);
    }
    _column->addWidget(gridHost);

    auto* dayBar = new QHBoxLayout;
    _dayTitle = new QLabel(this);
    _dayTitle->setObjectName(QStringLiteral("calendarSelectedDay"));
    QFont bold = _dayTitle->font();
    bold.setWeight(QFont::DemiBold);
    _dayTitle->setFont(bold);
    _dayCount = new QLabel(this);
    _dayCount->setObjectName(QStringLiteral("calendarDayCount"));
    dayBar->addWidget(_dayTitle);
    dayBar->addWidget(_dayCount);
    dayBar->addStretch(1);
    _column->addLayout(dayBar);
    _setReminder = new QToolButton(this);
    _setReminder->setObjectName(QStringLiteral("calendarSetReminder"));
    _setReminder->setAutoRaise(true);
    _setReminder->setEnabled(false);
    _column->addStretch(1);
    setChinese(false);
}

QString CalendarPanel::tr2(const char* en, const char* zh) const
{
    return _chinese ? QString::fromUtf8(zh) : QString::fromUtf8(en);
}

void CalendarPanel::setChinese(bool chinese)
{
    _chinese = chinese;
    _notesToggle->setText(tr2("Notes", "笔记"));
    _notesToggle->setToolTip(_notesToggle->text());
    _remindersToggle->setText(tr2("Reminders", "提醒"));
    _dueToggle->setText(tr2("Due dates", "截止"));
    const QString noSource = tr2("Not available in this window yet", "此窗口暂不支持此操作");
    _remindersToggle->setToolTip(noSource);
    _dueToggle->setToolTip(noSource);
    _setReminder->setText(tr2("+ Set reminder on this day", "+ 在这天设置提醒"));
    _setReminder->setToolTip(noSource);
    // The weekday row follows the first weekday; Sunday and Saturday stand out.
    QLayout* row = _weekdays->layout();
    while (QLayoutItem* item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < 7; ++i) {
        const int wd = (_firstWeekday + i) % 7;
        auto* l = new QLabel(_chinese ? QString::fromUtf8(kCalendarWeekdaysZh[wd]) : QString::fromLatin1(kCalendarWeekdaysEn[wd]),
                             _weekdays);
        l->setAlignment(Qt::AlignCenter);
        QFont f = l->font();
        f.setWeight(wd == 0 || wd == 6 ? QFont::Bold : QFont::Normal);
        l->setFont(f);
        row->addWidget(l);
    }
    rebuildGrid();
}

void CalendarPanel::setToday(const QDate& today)
{
    _today = today;
    rebuildGrid();
}

void CalendarPanel::setFirstWeekday(int weekday)
{
    _firstWeekday = ((weekday % 7) + 7) % 7;
    setChinese(_chinese);
}

void CalendarPanel::setNotes(const std::vector<const NoteEntry*>& notes)
{
    std::map<QDate, std::vector<DayNote>> byDay;
    for (const NoteEntry* n : notes)
        byDay[noteDay(*n)].push_back({n->id(), n->meta.title, noteUpdatedMs(*n)});
    for (auto& [day, list] : byDay)
        std::stable_sort(list.begin(), list.end(), [](const DayNote& a, const DayNote& b) { return a.updated > b.updated; });
    // The list refreshes often; an unchanged month keeps its widgets (and a click on them).
    const auto same = [](const DayNote& a, const DayNote& b) { return a.id == b.id && a.title == b.title && a.updated == b.updated; };
    const bool unchanged = std::equal(byDay.begin(), byDay.end(), _byDay.begin(), _byDay.end(), [&](const auto& a, const auto& b) {
        return a.first == b.first && std::equal(a.second.begin(), a.second.end(), b.second.begin(), b.second.end(), same);
    });
    if (unchanged)
        return;
    _byDay = std::move(byDay);
    rebuildGrid();
}

QDate CalendarPanel::selectedDay() const { return CalendarMonth::selectedDay(_month, _selected, _today); }

void CalendarPanel::showMonth(const QDate& month)
{
    _month = QDate(month.year(), month.month(), 1);
    _selected.reset();
    rebuildGrid();
}

void CalendarPanel::selectDay(const QDate& day)
{
    if (day.year() != _month.year() || day.month() != _month.month())
        _month = QDate(day.year(), day.month(), 1);
    _selected = day;
    rebuildGrid();
}

QToolButton* CalendarPanel::dayButton(const QDate& day) const
{
    const qint64 i = CalendarMonth::firstCell(_month, _firstWeekday).daysTo(day);
    return i >= 0 && i < qint64(_cells.size()) ? _cells[size_t(i)] : nullptr;
}

QStringList CalendarPanel::dayNoteIds() const
{
    QStringList ids;
    const auto it = _byDay.find(selectedDay());
    if (_showNotes && it != _byDay.end())
        for (const DayNote& n : it->second)
            ids << n.id;
    return ids;
}

void CalendarPanel::rebuildGrid()
{
    _year->setText(QString::number(_month.year()));
    _monthName->setText(_chinese ? QStringLiteral("%1月").arg(_month.month()) : QString::fromLatin1(kCalendarMonthsEn[_month.month() - 1]));
    const std::vector<QDate> days = CalendarMonth::cells(_month, _firstWeekday);
    const QDate selected = selectedDay();
    const QColor ink = palette().color(QPalette::WindowText);
    for (size_t i = 0; i < days.size(); ++i) {
        QToolButton* cell = _cells[i];
        const QDate& d = days[i];
        const auto it = _byDay.find(d);
        const int count = (_showNotes && it != _byDay.end()) ? int(it->second.size()) : 0;
        cell->setText(count > 0 ? QStringLiteral("%1\n•").arg(d.day()) : QStringLiteral("%1\n ").arg(d.day()));
        cell->setChecked(d == selected);
        cell->setProperty("inMonth", d.month() == _month.month());
        QFont f = cell->font();
        f.setWeight(d == _today ? QFont::Bold : QFont::Normal);
        f.setUnderline(d == _today);
        cell->setFont(f);
        QPalette pal = cell->palette();
        QColor text = ink;
        if (d.month() != _month.month())
            text.setAlphaF(0.35f);
        pal.setColor(QPalette::ButtonText, text);
        cell->setPalette(pal);
        cell->setToolTip(count > 0 ? (_chinese ? QStringLiteral("%1 篇笔记").arg(count) : QStringLiteral("%1 notes").arg(count)) : QString());
    }
    rebuildDay();
}

void CalendarPanel::rebuildDay()
{
    const QDate day = selectedDay();
    _dayTitle->setText(_chinese ? QStringLiteral("%1月%2日").arg(day.month()).arg(day.day())
                                : QStringLiteral("%1/%2").arg(day.month()).arg(day.day()));
    const QStringList ids = dayNoteIds();
    _dayCount->setVisible(_showNotes);
    _dayCount->setText(_chinese ? QStringLiteral("%1 篇笔记").arg(ids.size()) : QStringLiteral("%1 notes").arg(ids.size()));
    if (_dayList) {
        _setReminder->setParent(this); // kept across day lists
        _column->removeWidget(_dayList);
        _dayList->hide();
        _dayList->deleteLater();
    }
    _dayList = new QWidget(this);
    auto* list = new QVBoxLayout(_dayList);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(2);
    const auto it = _byDay.find(day);
    if (ids.isEmpty()) {
        auto* empty = new QLabel(QStringLiteral("☕  ") + tr2("Enjoy the day", "享受这一天"), _dayList);
        empty->setObjectName(QStringLiteral("calendarEmptyDay"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(56);
        list->addWidget(empty);
    } else {
        for (const DayNote& n : it->second) {
            auto* row = new QToolButton(_dayList);
            row->setObjectName(QStringLiteral("calendarDayNote"));
            row->setAutoRaise(true);
            row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            const QString title = n.title.trimmed().isEmpty() ? tr2("(Untitled)", "(无标题)") : n.title.trimmed();
            row->setText(row->fontMetrics().elidedText(title, Qt::ElideRight, 280));
            row->setProperty("noteId", n.id);
            connect(row, &QToolButton::clicked, this, [this, id = n.id] { Q_EMIT noteActivated(id); });
            list->addWidget(row);
        }
    }
    list->addWidget(_setReminder);
    // Above the trailing stretch.
    _column->insertWidget(_column->count() - 1, _dayList);
}

} // namespace zn
