#pragma once
#include "widgets/chrome/reminders/reminder_panel_model.h"

#include <QWidget>

#include <functional>

class QPushButton;
class QTimer;
class QVBoxLayout;

namespace zn {

// The stack of frosted reminder cards over the top right of the main window: the first
// three queued reminders and a "+N more" line. Each card reports "view", "complete",
// "undo" or "close", or a snooze choice; the queue and what those do belong to the host.
class ReminderFloatingPanel : public QWidget {
    Q_OBJECT
public:
    using ActionCallback = std::function<void(const InAppReminderInfo&, const QString& action)>;
    using SnoozeCallback = std::function<void(const InAppReminderInfo&, SnoozeDuration)>;

    ReminderFloatingPanel(QWidget* window, ActionCallback onAction, SnoozeCallback onSnooze,
                          std::function<QDateTime()> now = {});

    void setQueue(const QList<InAppReminderInfo>& queue);
    // The card of a reminder id, or null when it is not among the cards shown.
    QWidget* card(const QString& id) const;
    // The action chip of a card ("view", "complete", "undo", "close"), or null.
    QPushButton* chip(const QString& id, const QString& action) const;
    QString overflowText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void place();
    QWidget* buildCard(const InAppReminderInfo& info);

    QWidget* _window;
    ActionCallback _onAction;
    SnoozeCallback _onSnooze;
    std::function<QDateTime()> _now;
    QList<InAppReminderInfo> _queue;
    QVBoxLayout* _column = nullptr;
    QTimer* _refresh = nullptr;
};

} // namespace zn
