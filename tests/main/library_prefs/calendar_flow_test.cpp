// The library's calendar in the main window over a real vault: the time dimension (the
// Calendar destination) shows the month with the day's notes; a note opens from it; other
// months clear the selection.
#include "main/home_chrome/chrome_flow_fixture.h"

#include "widgets/library/calendar_panel.h"

#include <QLabel>
#include <QToolButton>

using namespace zn;
using namespace zn::test;

namespace {

using CalendarFlowTest = ChromeFlowTest;

TEST_F(CalendarFlowTest, TheCalendarButtonShowsTheMonthWithTheDaysNotes)
{
    makeGardenVault();
    openWindowOnVault();
    if (HasFatalFailure())
        return;
    HomePage* page = window->notesApp()->homePage();
    // What the Calendar destination does (the wide window has no activity bar to tap).
    auto goTo = [page](ActivityItem activity) {
        page->updateViewState([activity](HomeViewState& s) {
            s.activity = activity;
            s.switchToDimension(HomeViewState::dimensionOf(activity));
        });
    };
    goTo(ActivityItem::calendar);
    LibrarySidebar* library = flow->library();
    ASSERT_TRUE(cui::waitUntil([&] { return library->listMode() == ListMode::calendar; }));
    CalendarPanel* calendar = library->findChild<CalendarPanel*>();
    ASSERT_TRUE(cui::waitUntil([&] { return calendar->isVisible(); }));
    EXPECT_EQ(page->viewState().navDimension, NavDimension::time);

    // Every note of the vault was made today: today is selected and lists all four.
    const QDate today = QDate::currentDate();
    EXPECT_EQ(calendar->selectedDay(), today);
    ASSERT_TRUE(cui::waitUntil([&] { return calendar->dayNoteIds().size() == 4; }));
    EXPECT_TRUE(calendar->dayButton(today)->text().contains(QStringLiteral("•")));
    EXPECT_TRUE(calendar->dayButton(today)->isChecked());
    shot(QStringLiteral("library_calendar.png"));
    window->notesApp()->setThemeMode(ThemeMode::dark);
    shot(QStringLiteral("library_calendar_dark.png"));
    window->notesApp()->setThemeMode(ThemeMode::light);

    // A note of the day opens.
    QToolButton* row = nullptr;
    for (auto* b : calendar->findChildren<QToolButton*>(QStringLiteral("calendarDayNote")))
        if (b->isVisible() && b->property("noteId").toString() == targetId)
            row = b;
    ASSERT_NE(row, nullptr);
    cui::click(row);
    ASSERT_TRUE(cui::waitUntil([&] { return flow->openNoteId() == targetId; }, kSlowChrome));

    // The month before starts on its 1st, with nothing to show.
    ASSERT_TRUE(cui::waitUntil([&] { return calendar->isVisible(); }, kSlowChrome));
    cui::click(calendar->findChild<QToolButton*>(QStringLiteral("calendarPrevMonth")));
    const QDate previous = today.addMonths(-1);
    EXPECT_EQ(calendar->selectedDay(), QDate(previous.year(), previous.month(), 1));
    EXPECT_TRUE(calendar->dayNoteIds().isEmpty());
    // Earlier day lists wait for the event loop to be deleted: look for the shown one.
    ASSERT_TRUE(cui::waitUntil([&] {
        for (QLabel* empty : calendar->findChildren<QLabel*>(QStringLiteral("calendarEmptyDay")))
            if (empty->isVisible())
                return true;
        return false;
    }));

    // Back to the library: the titles list again.
    goTo(ActivityItem::library);
    EXPECT_TRUE(cui::waitUntil([&] { return library->listMode() == ListMode::titles && library->listView()->isVisible(); }));
}

} // namespace
