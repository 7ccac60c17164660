#include "widgets/library/note_list_delegate.h"

#include "services/library/note_list_model.h"

#include <QApplication>
#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

namespace zn {
namespace {

QString timeText(qint64 ms)
{
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(ms);
    const QDate today = QDate::currentDate();
    if (t.date() == today)
        return t.time().toString(QStringLiteral("HH:mm"));
    if (t.date().year() == today.year())
        return QLocale().toString(t.date(), QStringLiteral("MMM d"));
    return QLocale().toString(t.date(), QLocale::ShortFormat);
}

} // namespace

QSize NoteListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int line = option.fontMetrics.height();
    const bool snippet = index.data(NoteListModel::SnippetRole).isValid();
    return {option.rect.width(), 12 + line * (snippet ? 3 : 2) + 4};
}

void NoteListDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    const bool hovered = option.state & QStyle::State_MouseOver;
    const QRectF card = QRectF(option.rect).adjusted(6, 2, -6, -2);
    if (selected || hovered) {
        QColor fill = pal.color(QPalette::Highlight);
        fill.setAlphaF(selected ? 0.22 : 0.08);
        QPainterPath path;
        path.addRoundedRect(card, 8, 8);
        p->fillPath(path, fill);
    }
    const QRect inner = card.toRect().adjusted(10, 6, -10, -6);
    QFont titleFont = option.font;
    titleFont.setWeight(QFont::DemiBold);
    const QFontMetrics tfm(titleFont);
    const bool pinned = index.data(NoteListModel::PinnedRole).toBool();
    const bool locked = index.data(NoteListModel::LockedRole).toBool();
    const QString when = timeText(index.data(NoteListModel::UpdatedMsRole).toLongLong());

    QColor muted = pal.color(QPalette::Text);
    muted.setAlphaF(0.6);
    p->setFont(option.font);
    const int whenWidth = option.fontMetrics.horizontalAdvance(when);
    p->setPen(muted);
    p->drawText(QRect(inner.right() - whenWidth, inner.top(), whenWidth, tfm.height()), Qt::AlignRight | Qt::AlignVCenter,
                when);

    const QString title = index.data(Qt::DisplayRole).toString();
    int left = inner.left();
    if (pinned) {
        const QRectF dot(left, inner.top() + tfm.height() / 2.0 - 3, 6, 6);
        p->setBrush(pal.color(QPalette::Highlight));
        p->setPen(Qt::NoPen);
        p->drawEllipse(dot);
        left += 12;
    }
    if (locked) {
        // A small padlock: shackle arc over a body.
        const qreal cy = inner.top() + tfm.height() / 2.0;
        p->setPen(QPen(muted, 1.4));
        p->setBrush(Qt::NoBrush);
        p->drawArc(QRectF(left + 1.5, cy - 6, 7, 8), 0, 180 * 16);
        p->setPen(Qt::NoPen);
        p->setBrush(muted);
        p->drawRoundedRect(QRectF(left, cy - 2, 10, 7), 1.5, 1.5);
        left += 15;
    }
    p->setFont(titleFont);
    p->setPen(pal.color(QPalette::Text));
    const int titleWidth = inner.right() - whenWidth - 8 - left;
    p->drawText(QRect(left, inner.top(), titleWidth, tfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                tfm.elidedText(title, Qt::ElideRight, titleWidth));

    int y = inner.top() + tfm.height() + 2;
    p->setFont(option.font);
    p->setPen(muted);
    const QStringList tags = index.data(NoteListModel::TagsRole).toStringList();
    const QString tagLine = tags.isEmpty() ? QString() : QLatin1Char('#') + tags.join(QStringLiteral("  #"));
    if (!tagLine.isEmpty())
        p->drawText(QRect(inner.left(), y, inner.width(), option.fontMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    option.fontMetrics.elidedText(tagLine, Qt::ElideRight, inner.width()));
    y += option.fontMetrics.height();
    const QVariant snippet = index.data(NoteListModel::SnippetRole);
    if (snippet.isValid())
        p->drawText(QRect(inner.left(), y, inner.width(), option.fontMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    option.fontMetrics.elidedText(snippet.toString(), Qt::ElideRight, inner.width()));
    p->restore();
}

} // namespace zn
