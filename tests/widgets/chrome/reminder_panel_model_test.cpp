#include "widgets/chrome/reminders/reminder_floating_panel.h"
#include "widgets/chrome/reminders/reminder_panel_model.h"

#include "widgets/chrome/chrome_test_util.h"
#include "widgets/chrome/menu/frosted_menu.h"

#include <QPushButton>

#include <gtest/gtest.h>

using namespace zn;

TEST(ReminderPanelModel, RelativeTimeSteps)
{
    const QDateTime now(QDate(2026, 5, 10), QTime(12, 0), Qt::LocalTime);
    const std::pair<qint64, const char*> cases[] = {
        {29, "Just now"},          {30, "30s ago"},         {59, "59s ago"},      {59 * 60, "59 min ago"},
        {60 * 60, "1 hours ago"},  {23 * 3600, "23 hours ago"}, {24 * 3600, "1 days ago"}, {-5, "Just now"},
    };
    for (const auto& [ago, text] : cases)
        EXPECT_EQ(reminderRelativeTime(now.addSecs(-ago), now), QString::fromUtf8(text)) << ago;
}

TEST(ReminderPanelModel, SnoozeTargetsAndPanelPlacement)
{
    const QDateTime late(QDate(2026, 5, 10), QTime(23, 30), Qt::LocalTime);
    const QDateTime early(QDate(2026, 5, 10), QTime(0, 30), Qt::LocalTime);
    EXPECT_EQ(snoozeTarget(SnoozeDuration::tomorrow, late), QDateTime(QDate(2026, 5, 11), QTime(9, 0), Qt::LocalTime));
    EXPECT_EQ(snoozeTarget(SnoozeDuration::tomorrow, early), QDateTime(QDate(2026, 5, 11), QTime(9, 0), Qt::LocalTime));
    EXPECT_EQ(snoozeTarget(SnoozeDuration::min15, late), late.addSecs(900));
    EXPECT_EQ(allSnoozeDurations().size(), 6);

    EXPECT_EQ(reminderPanelRect(599, 0), QRect(129, 16, 340, 0)); // centred, clamped to 340
    EXPECT_EQ(reminderPanelRect(280, 0), QRect(10, 16, 260, 0));
    EXPECT_EQ(reminderPanelRect(600, 20), QRect(600 - 16 - 340, 36, 340, 0));

    InAppReminderInfo info;
    info.id = QStringLiteral("r1");
    EXPECT_EQ(info.copyWith(QStringLiteral("completed")).status, QStringLiteral("completed"));
    EXPECT_EQ(info.copyWith(QStringLiteral("completed")).id, QStringLiteral("r1"));
    EXPECT_EQ(reminderKindLabel(QStringLiteral("task")), QStringLiteral("Task Reminder"));
    EXPECT_EQ(reminderKindLabel(QStringLiteral("note")), QStringLiteral("Note Reminder"));
}

TEST(ReminderFloatingPanelTest, ThreeCardsOverflowAndActions)
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    const QDateTime now(QDate(2026, 5, 10), QTime(12, 0), Qt::LocalTime);
    std::vector<std::pair<QString, QString>> actions;
    std::vector<SnoozeDuration> snoozes;
    ReminderFloatingPanel panel(
        &window, [&](const InAppReminderInfo& i, const QString& a) { actions.emplace_back(i.id, a); },
        [&](const InAppReminderInfo&, SnoozeDuration d) { snoozes.push_back(d); }, [now] { return now; });
    EXPECT_FALSE(panel.isVisible());

    QList<InAppReminderInfo> queue;
    for (int i = 0; i < 4; ++i) {
        InAppReminderInfo info;
        info.id = QStringLiteral("r%1").arg(i);
        info.title = QStringLiteral("Reminder %1").arg(i);
        info.queuedAt = now.addSecs(-i * 90);
        if (i != 1)
            info.noteId = QStringLiteral("n%1").arg(i);
        queue << info;
    }
    panel.setQueue(queue);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(panel.card(QStringLiteral("r2")));
    EXPECT_FALSE(panel.card(QStringLiteral("r3")));
    EXPECT_EQ(panel.overflowText(), QStringLiteral("+1 more reminders"));
    EXPECT_EQ(panel.geometry().x(), 900 - 16 - 340);
    EXPECT_GT(panel.height(), 100);
    EXPECT_FALSE(panel.chip(QStringLiteral("r1"), QStringLiteral("view"))); // no note, no View
    test::click(panel.chip(QStringLiteral("r0"), QStringLiteral("view")));
    test::click(panel.chip(QStringLiteral("r2"), QStringLiteral("complete")));
    test::click(panel.chip(QStringLiteral("r1"), QStringLiteral("close")));
    EXPECT_EQ(actions, (std::vector<std::pair<QString, QString>>{{"r0", "view"}, {"r2", "complete"}, {"r1", "close"}}));

    // Closing one shows the fourth; a completed card offers Undo.
    queue.removeAt(1);
    queue[1] = queue[1].copyWith(QStringLiteral("completed"));
    panel.setQueue(queue);
    EXPECT_TRUE(panel.card(QStringLiteral("r3")));
    EXPECT_TRUE(panel.overflowText().isEmpty());
    test::click(panel.chip(QStringLiteral("r2"), QStringLiteral("undo")));
    EXPECT_EQ(actions.back(), (std::pair<QString, QString>{"r2", "undo"}));

    test::settle(); // new cards show on the next turn
    ASSERT_TRUE(panel.chip(QStringLiteral("r0"), QStringLiteral("snooze"))->isVisible());
    test::click(panel.chip(QStringLiteral("r0"), QStringLiteral("snooze")));
    test::settle();
    FrostedMenu* menu = FrostedMenu::openIn(&window);
    ASSERT_TRUE(menu);
    test::click(menu->row(5));
    EXPECT_EQ(snoozes, std::vector<SnoozeDuration>{SnoozeDuration::tomorrow});
    test::saveShot(&window, QStringLiteral("reminders_light"));

    panel.setQueue({});
    EXPECT_FALSE(panel.isVisible());
}
