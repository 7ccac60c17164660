#pragma once
#include <QStyledItemDelegate>

namespace zn {

// One note of the sidebar list: title (bold), a pin mark, the update time and, while a
// keyword matches the body, the snippet around it. Colours follow the palette, so the
// list reads in light and dark alike.
class NoteListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace zn
