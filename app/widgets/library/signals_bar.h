#pragma once
#include "services/library/library_groups.h"

#include <QFrame>

class QLabel;
class QToolButton;

namespace zn {

class SmartSignalHub;

// The strip under the note list: the status dot of the window's status channel, how many
// notes are in view and a bell with the number of
// overdue reminders and tasks (its tooltip lists the non-zero counts). Hidden with no
// notes to count. The bell asks for the agenda; what opens it is the window's business.
class SignalsBar : public QFrame {
    Q_OBJECT
public:
    explicit SignalsBar(QWidget* parent = nullptr);
    void setCounts(const SignalCounts& counts);
    void setChinese(bool chinese);
    QString countText() const;
    QString bellText() const;
    SmartSignalHub* hub() const { return _hub; }

Q_SIGNALS:
    void agendaRequested();

protected:
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void render();
    SignalCounts _counts;
    bool _chinese = false;
    QLabel* _notes;
    QToolButton* _bell;
    SmartSignalHub* _hub;
};

} // namespace zn
