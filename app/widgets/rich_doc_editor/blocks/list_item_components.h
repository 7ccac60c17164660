#pragma once
#include "core/editor/blocks/list_numbering.h"
#include "widgets/rich_doc_editor/text_block_component.h"

namespace zn {

class ListNumberingCache;

// The list typography shared by list items and tasks: the indent step and the line height.
struct ListMetrics {
    qreal indentUnit = 24; // the rule unit when the editor has one
    // Line height of the item's text: font size × line-height factor (1.25 when none).
    static qreal lineHeight(const TextStyle& style);
    qreal leadingIndent(int indent) const { return std::max(0, indent) * indentUnit; }
};

// A bulleted or numbered list item: the item's text after a marker column. Numbered items
// show their number in the hierarchy style (the column widens for long numerals); bulleted
// items a glyph by their depth in their run (disc, ring, square, triangle, hollow
// triangle, then again).
class ListItemComponent : public TextBlockComponent {
public:
    ListItemComponent(NodePtr node, const ComponentContext& context, std::shared_ptr<ListNumberingCache> numbering,
                      OrderedListHierarchyStyle style, ListMetrics metrics);

    // The marker text of a numbered item as painted now ("2.1.", "a)").
    QString numeralText() const;

protected:
    qreal markerWidth() const override;
    void paintMarker(QPainter& painter) const override;

private:
    qreal columnWidth() const;
    std::shared_ptr<ListNumberingCache> _numbering;
    OrderedListHierarchyStyle _hierarchy;
    ListMetrics _metrics;
};

// A task: a check box sized from the line height before the text. A press on the box ticks
// or unticks it after settling the caret at the end of the task.
class TaskComponent : public TextBlockComponent {
public:
    TaskComponent(NodePtr node, const ComponentContext& context, ListMetrics metrics);

    QRectF checkboxRect() const;
    bool pressAt(QPointF point, Qt::KeyboardModifiers modifiers) override;
    Qt::CursorShape cursorAt(QPointF point) const override;

    static qreal checkboxSide(qreal lineHeight);

protected:
    QSizeF performLayout(qreal width) override;
    qreal markerWidth() const override;
    void paintMarker(QPainter& painter) const override;

private:
    ListMetrics _metrics;
};

} // namespace zn
