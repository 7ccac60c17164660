#include "widgets/library/signals_bar.h"

#include "core/home/home_view_state.h"
#include "widgets/chrome/controls/smart_signal_hub.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace zn {

SignalsBar::SignalsBar(QWidget* parent) : QFrame(parent), _notes(new QLabel(this)), _bell(new QToolButton(this)),
      _hub(new SmartSignalHub(nullptr, this))
{
    setObjectName(QStringLiteral("librarySignalsBar"));
    _notes->setObjectName(QStringLiteral("signalsNoteCount"));
    _bell->setObjectName(QStringLiteral("signalsBell"));
    _bell->setAutoRaise(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 2, 6, 2);
    row->addWidget(_hub);
    row->addWidget(_notes, 1);
    row->addWidget(_bell);
    connect(_bell, &QToolButton::clicked, this, &SignalsBar::agendaRequested);
    render();
}

void SignalsBar::setCounts(const SignalCounts& counts)
{
    _counts = counts;
    render();
}

void SignalsBar::setChinese(bool chinese)
{
    _chinese = chinese;
    render();
}

void SignalsBar::changeEvent(QEvent* e)
{
    QFrame::changeEvent(e);
    if (e->type() == QEvent::PaletteChange)
        render(); // the bell takes the new text colour
}

void SignalsBar::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    // A larger dot for fingers in the narrow layout.
    _hub->setDotSize(window() && isNarrowWidth(window()->width()) ? 16 : 12);
}

QString SignalsBar::countText() const { return _notes->text(); }

QString SignalsBar::bellText() const { return _bell->text(); }

namespace {

// A small bell in the text colour: the bar must not depend on an emoji font.
QIcon bellIcon(const QColor& ink)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    QPainterPath bell;
    bell.moveTo(6, 23);
    bell.cubicTo(9, 20, 9, 17, 9, 13);
    bell.cubicTo(9, 8, 12, 5, 16, 5);
    bell.cubicTo(20, 5, 23, 8, 23, 13);
    bell.cubicTo(23, 17, 23, 20, 26, 23);
    bell.closeSubpath();
    p.drawPath(bell);
    p.drawEllipse(QPointF(16, 26), 3, 3);
    p.drawEllipse(QPointF(16, 4), 2, 2);
    return QIcon(pm);
}

} // namespace

void SignalsBar::render()
{
    setVisible(_counts.notes > 0);
    _notes->setText(_chinese ? QStringLiteral("%1 篇笔记").arg(_counts.notes) : QStringLiteral("%1 notes").arg(_counts.notes));
    const int n = _counts.attention();
    _bell->setIcon(bellIcon(palette().color(QPalette::WindowText)));
    _bell->setToolButtonStyle(n > 0 ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    _bell->setText(n > 0 ? QString::number(n) : QString());
    QStringList lines;
    if (_counts.overdueReminders > 0)
        lines << (_chinese ? QStringLiteral("笔记提醒逾期：%1") : QStringLiteral("Note reminders overdue: %1"))
                     .arg(_counts.overdueReminders);
    if (_counts.overdueTasks > 0)
        lines << (_chinese ? QStringLiteral("任务逾期：%1") : QStringLiteral("Tasks overdue: %1")).arg(_counts.overdueTasks);
    _bell->setToolTip(lines.isEmpty() ? (_chinese ? QStringLiteral("无待处理提醒") : QStringLiteral("No pending reminders"))
                                      : lines.join(QLatin1Char('\n')));
}

} // namespace zn
