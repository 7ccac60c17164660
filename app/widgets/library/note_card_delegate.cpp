#include "widgets/library/note_card_delegate.h"

#include "services/library/note_list_model.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace zn {

QSize NoteCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return _size; }

void NoteCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    const bool hovered = option.state & QStyle::State_MouseOver;
    const QRectF card = QRectF(option.rect).adjusted(4, 4, -4, -4);
    QPainterPath path;
    path.addRoundedRect(card, 10, 10);
    QColor fill = pal.color(QPalette::Text);
    fill.setAlphaF(0.035);
    p->fillPath(path, fill);
    if (selected || hovered) {
        QColor tint = pal.color(QPalette::Highlight);
        tint.setAlphaF(selected ? 0.20 : 0.08);
        p->fillPath(path, tint);
    }
    QColor border = selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Text);
    border.setAlphaF(selected ? 0.7 : 0.12);
    p->setPen(QPen(border, 1));
    p->drawPath(path);

    const QRect inner = card.toRect().adjusted(10, 8, -10, -8);
    QFont titleFont = option.font;
    titleFont.setWeight(QFont::DemiBold);
    const QFontMetrics tfm(titleFont);
    QColor muted = pal.color(QPalette::Text);
    muted.setAlphaF(0.6);

    int y = inner.top();
    if (index.data(NoteListModel::PinnedRole).toBool()) {
        p->setPen(Qt::NoPen);
        p->setBrush(QColor(0xE0A100));
        p->drawEllipse(QRectF(inner.right() - 6, inner.top() + 2, 6, 6));
    }
    // Title over at most two lines, the second elided.
    p->setFont(titleFont);
    p->setPen(pal.color(QPalette::Text));
    const QString title = index.data(Qt::DisplayRole).toString();
    QTextLayout layout(title, titleFont);
    layout.beginLayout();
    int lines = 0;
    while (lines < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(inner.width() - 10);
        const QString part = title.mid(line.textStart(), lines == 1 ? -1 : line.textLength());
        p->drawText(QRect(inner.left(), y, inner.width() - 10, tfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    tfm.elidedText(part.trimmed(), Qt::ElideRight, inner.width() - 10));
        y += tfm.height();
        ++lines;
    }
    layout.endLayout();

    p->setFont(option.font);
    const QFontMetrics fm(option.font);
    p->setPen(muted);
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(index.data(NoteListModel::UpdatedMsRole).toLongLong());
    p->drawText(QRect(inner.left(), y + 2, inner.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                QLocale().toString(when, QStringLiteral("yyyy-MM-dd HH:mm")));
    y += fm.height() + 4;
    const QStringList tags = index.data(NoteListModel::TagsRole).toStringList();
    if (!tags.isEmpty() && y + fm.height() <= inner.bottom()) {
        p->setPen(pal.color(QPalette::Highlight));
        p->drawText(QRect(inner.left(), y, inner.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    fm.elidedText(QLatin1Char('#') + tags.mid(0, 3).join(QStringLiteral("  #")), Qt::ElideRight, inner.width()));
        y += fm.height();
    }
    const QVariant snippet = index.data(NoteListModel::PreviewRole);
    if (snippet.isValid() && y + fm.height() <= inner.bottom()) {
        p->setPen(muted);
        p->drawText(QRect(inner.left(), y, inner.width(), inner.bottom() - y), Qt::TextWordWrap | Qt::AlignTop,
                    snippet.toString());
    }
    p->restore();
}

} // namespace zn
