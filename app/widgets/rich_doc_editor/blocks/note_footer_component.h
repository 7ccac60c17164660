#pragma once
#include "core/editor/blocks/note_footer_block.h"
#include "widgets/rich_doc_editor/block_components.h"

namespace zn {

// The links panel under the note: a divider, a header row with the "Incoming" and
// "Outgoing" tabs and their counts, and, while expanded, the links of the active tab, each
// opening its note on a click (a missing note is struck through). Painted; nothing shows
// for a note without links.
class NoteFooterComponent : public AtomicBlockComponent {
public:
    enum class Direction { incoming, outgoing };

    NoteFooterComponent(NodePtr node, QColor ink, QColor subtle);

    bool isExpanded() const { return _expanded; }
    Direction direction() const { return _direction; }
    QRectF headerRect() const;
    QRectF tabRect(Direction direction) const;
    // The rows of the active list while expanded.
    QList<QPair<BacklinkEntry, QRectF>> rows() const;

    bool pressAt(QPointF point, Qt::KeyboardModifiers modifiers) override;
    Qt::CursorShape cursorAt(QPointF point) const override;
    void paint(QPainter& painter, const ComponentPaintContext& context) const override;

protected:
    QSizeF performLayout(qreal width) override;

private:
    const NoteFooterBlockNode* footer() const;
    const QList<BacklinkEntry>& activeList() const;
    QColor _ink;
    QColor _subtle;
    bool _expanded = false;
    Direction _direction = Direction::incoming;
};

} // namespace zn
