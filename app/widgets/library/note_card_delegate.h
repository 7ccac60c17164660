#pragma once
#include <QStyledItemDelegate>

namespace zn {

// One note of the card grid: a rounded card with the title (up to two lines), the update
// time, the tags and the snippet. The grid sets the card size; colours follow the palette.
class NoteCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setCardSize(QSize size) { _size = size; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QSize _size{170, 116};
};

} // namespace zn
