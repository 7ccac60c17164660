#include "widgets/chrome/reminders/reminder_floating_panel.h"
#include "utils/css_color.h"

#include "l10n/s.h"
#include "utils/color_utils.h"
#include "widgets/chrome/frost/frosted_panel.h"
#include "widgets/chrome/menu/chrome_glyphs.h"
#include "widgets/chrome/menu/frosted_menu.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace zn {

ReminderFloatingPanel::ReminderFloatingPanel(QWidget* window, ActionCallback onAction, SnoozeCallback onSnooze,
                                             std::function<QDateTime()> now)
    : QWidget(window), _window(window), _onAction(std::move(onAction)), _onSnooze(std::move(onSnooze)),
      _now(now ? std::move(now) : [] { return QDateTime::currentDateTime(); })
{
    setObjectName(QStringLiteral("reminderFloatingPanel"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0); // the cards' shadow room already parts them
    _refresh = new QTimer(this);
    _refresh->setInterval(30'000); // keeps "5 min ago" current
    connect(_refresh, &QTimer::timeout, this, &ReminderFloatingPanel::rebuild);
    window->installEventFilter(this);
    hide();
}

bool ReminderFloatingPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _window && event->type() == QEvent::Resize && !_queue.isEmpty())
        place();
    return QWidget::eventFilter(watched, event);
}

void ReminderFloatingPanel::setQueue(const QList<InAppReminderInfo>& queue)
{
    _queue = queue;
    rebuild();
}

QWidget* ReminderFloatingPanel::card(const QString& id) const
{
    return findChild<QWidget*>(QStringLiteral("reminderCard:") + id);
}

QPushButton* ReminderFloatingPanel::chip(const QString& id, const QString& action) const
{
    QWidget* c = card(id);
    return c ? c->findChild<QPushButton*>(QStringLiteral("chip:") + action) : nullptr;
}

QString ReminderFloatingPanel::overflowText() const
{
    auto* l = findChild<QLabel*>(QStringLiteral("reminderOverflow"));
    return l ? l->text() : QString();
}

void ReminderFloatingPanel::place()
{
    const QRect r = reminderPanelRect(_window->width(), 0);
    _column->activate();
    const int h = _column->hasHeightForWidth() ? _column->totalHeightForWidth(r.width()) : _column->totalSizeHint().height();
    setGeometry(r.x(), r.y(), r.width(), h);
}

void ReminderFloatingPanel::rebuild()
{
    while (QLayoutItem* item = _column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (_queue.isEmpty()) {
        _refresh->stop();
        hide();
        return;
    }
    for (int i = 0; i < std::min<int>(3, int(_queue.size())); ++i) {
        QWidget* card = buildCard(_queue[i]);
        card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        _column->addWidget(card);
        card->show(); // now, so the stack's height counts it at once
    }
    if (_queue.size() > 3) {
        const int n = int(_queue.size()) - 3;
        auto* more = new QLabel(S::isZh() ? QStringLiteral("还有 %1 条提醒").arg(n) : QStringLiteral("+%1 more reminders").arg(n), this);
        more->setObjectName(QStringLiteral("reminderOverflow"));
        more->setAlignment(Qt::AlignCenter);
        _column->addWidget(more);
    }
    if (!_refresh->isActive())
        _refresh->start();
    show();
    raise();
    place();
}

QWidget* ReminderFloatingPanel::buildCard(const InAppReminderInfo& info)
{
    auto* card = new FrostedPanel(FrostStyle::panel(), this);
    card->setObjectName(QStringLiteral("reminderCard:") + info.id);
    card->setBorderRadius(12);
    card->setPadding({12, 10, 8, 10});
    const QPalette pal = palette();
    const QColor ink = pal.color(QPalette::WindowText);
    const QColor primary = pal.color(QPalette::Highlight);
    QColor muted = ink;
    muted.setAlphaF(0.6);
    const QString title = info.title.isEmpty() ? S::tr(QStringLiteral("Untitled Reminder"), QStringLiteral("未命名提醒")) : info.title;
    auto* col = new QVBoxLayout(card);
    col->setSpacing(6);
    auto chip = [&](const QString& action, const QString& label, const QString& icon, QWidget* parent) {
        auto* b = new QPushButton(chromeGlyph(icon) + QStringLiteral(" ") + label, parent);
        b->setObjectName(QStringLiteral("chip:") + action);
        b->setCursor(Qt::PointingHandCursor);
        QColor fill = primary;
        fill.setAlphaF(0.18);
        b->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 8px;"
                                        " font-size: 12px; font-weight: 500; padding: 3px 8px; }")
                             .arg(cssHexArgb(ink), cssHexArgb(fill)));
        QPointer<ReminderFloatingPanel> self(this);
        const InAppReminderInfo copy = info;
        if (action != QLatin1String("snooze")) {
            connect(b, &QPushButton::clicked, this, [self, copy, action] {
                if (self && self->_onAction)
                    self->_onAction(copy, action);
            });
        }
        return b;
    };
    auto* close = new QPushButton(chromeGlyph(QStringLiteral("clear")), card);
    close->setObjectName(QStringLiteral("chip:close"));
    close->setFixedSize(28, 28);
    close->setFlat(true);
    close->setToolTip(S::tr(QStringLiteral("Close"), QStringLiteral("关闭")));
    close->setAccessibleName(close->toolTip());
    {
        QPointer<ReminderFloatingPanel> self(this);
        const InAppReminderInfo copy = info;
        connect(close, &QPushButton::clicked, this, [self, copy] {
            if (self && self->_onAction)
                self->_onAction(copy, QStringLiteral("close"));
        });
    }

    if (info.status) {
        auto* row = new QHBoxLayout;
        auto* done = new QLabel(QStringLiteral("✓ ") + S::tr(QStringLiteral("Done: "), QStringLiteral("已完成：")) + title, card);
        done->setStyleSheet(QStringLiteral("color: %1;").arg(cssHexArgb(ink)));
        row->addWidget(done, 1);
        row->addWidget(chip(QStringLiteral("undo"), S::tr(QStringLiteral("Undo"), QStringLiteral("撤销")), QStringLiteral("history"), card));
        row->addWidget(close);
        col->addLayout(row);
        return card;
    }
    auto* top = new QHBoxLayout;
    auto* bell = new QLabel(chromeGlyph(QStringLiteral("notifications_active")), card);
    bell->setStyleSheet(QStringLiteral("color: %1;").arg(cssHexArgb(primary)));
    top->addWidget(bell, 0, Qt::AlignTop);
    auto* t = new QLabel(title, card);
    t->setWordWrap(true);
    t->setMaximumHeight(t->fontMetrics().lineSpacing() * 2 + 2);
    t->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(cssHexArgb(ink)));
    top->addWidget(t, 1);
    top->addWidget(close, 0, Qt::AlignTop);
    col->addLayout(top);
    auto* when = new QLabel(reminderRelativeTime(info.queuedAt, _now()) + QStringLiteral(" · ") + reminderKindLabel(info.reminderType), card);
    when->setObjectName(QStringLiteral("reminderWhen"));
    when->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(cssHexArgb(muted)));
    col->addWidget(when);
    auto* actions = new QHBoxLayout;
    if (info.noteId)
        actions->addWidget(chip(QStringLiteral("view"), S::tr(QStringLiteral("View"), QStringLiteral("查看")), QStringLiteral("open_in_new"), card));
    QPushButton* snooze = chip(QStringLiteral("snooze"), S::tr(QStringLiteral("Snooze"), QStringLiteral("延后")) + QStringLiteral(" ▾"),
                               QStringLiteral("alarm"), card);
    snooze->setToolTip(S::tr(QStringLiteral("Snooze reminder"), QStringLiteral("延后提醒")));
    {
        QPointer<ReminderFloatingPanel> self(this);
        const InAppReminderInfo copy = info;
        connect(snooze, &QPushButton::clicked, this, [self, copy, snooze] {
            QList<FrostedMenuEntry> entries;
            for (SnoozeDuration d : allSnoozeDurations())
                entries << FrostedMenuEntry::item(int(d), snoozeLabel(d));
            showFrostedMenu(snooze, entries, {}, [self, copy](std::optional<QVariant> v) {
                if (self && v && self->_onSnooze)
                    self->_onSnooze(copy, static_cast<SnoozeDuration>(v->toInt()));
            });
        });
    }
    actions->addWidget(snooze);
    actions->addWidget(chip(QStringLiteral("complete"), S::tr(QStringLiteral("Done"), QStringLiteral("完成")), QStringLiteral("check"), card));
    actions->addStretch();
    col->addLayout(actions);
    return card;
}

} // namespace zn
