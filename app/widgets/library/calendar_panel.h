#pragma once
#include <QDate>
#include <QFrame>

#include <map>
#include <optional>
#include <utility>
#include <vector>

class QGridLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace zn {

class NoteEntry;

// The library's calendar list body: the shown month as a 6 × 7 grid starting on the
// locale's first weekday, each day marked with how many of the listed notes were created
// on it; the selected day's notes below. Month changes clear the selection, which then
// falls on today in the current month and on the 1st otherwise. Reminders and due dates
// have no source in this program yet, so their toggles stay off and disabled.
class CalendarPanel : public QFrame {
    Q_OBJECT
public:
    explicit CalendarPanel(QWidget* parent = nullptr);

    // The listed notes (already filtered); read during the call only.
    void setNotes(const std::vector<const NoteEntry*>& notes);
    void setChinese(bool chinese);
    void setToday(const QDate& today); // tests pin the date
    void setFirstWeekday(int weekday);  // 0 = Sunday; default: the locale's

    QDate shownMonth() const { return _month; }
    QDate selectedDay() const;
    void showMonth(const QDate& month);
    void selectDay(const QDate& day);
    QToolButton* dayButton(const QDate& day) const;
    QStringList dayNoteIds() const;

Q_SIGNALS:
    void noteActivated(const QString& id);

private:
    void rebuildGrid();
    void rebuildDay();
    QString tr2(const char* en, const char* zh) const;

    struct DayNote {
        QString id;
        QString title;
        qint64 updated = 0;
    };
    std::map<QDate, std::vector<DayNote>> _byDay;
    QDate _today = QDate::currentDate();
    QDate _month;
    std::optional<QDate> _selected;
    int _firstWeekday = 0;
    bool _chinese = false;
    bool _showNotes = true;
    QLabel* _year;
    QLabel* _monthName;
    QToolButton* _notesToggle;
    QToolButton* _remindersToggle;
    QToolButton* _dueToggle;
    QWidget* _weekdays;
    QGridLayout* _grid;
    std::vector<QToolButton*> _cells;
    QLabel* _dayTitle;
    QLabel* _dayCount;
    QWidget* _dayList = nullptr;
    QVBoxLayout* _column;
    QToolButton* _setReminder;
};

} // namespace zn
