#pragma once
#include "widgets/rich_doc_editor/block_component.h"

#include <QTextLayout>

#include <map>

namespace zn {

// The component of a text node (paragraph, heading, quote, code block, list item, task):
// one cached QTextLayout for its attributed text, laid out again only when the node, its
// style or the width changes. List items get a bullet or number, tasks a check box (a
// press on it toggles completion), indented paragraphs a left indent. Line feeds in the
// text break lines; placeholder characters show the inline view their builder gives.
class TextBlockComponent : public BlockComponent {
public:
    static constexpr qreal kIndentUnit = 28;

    TextBlockComponent(NodePtr node, Editor* editor, InlineStyler inlineStyler,
                       InlinePlaceholderBuilder placeholderBuilder, QWidget* widgetParent,
                       std::function<int()> ordinal);
    ~TextBlockComponent() override;

    void setNode(const NodePtr& node) override;
    void paint(QPainter& painter, const ComponentPaintContext& context) const override;
    NodePosition positionAt(QPointF point) const override;
    QRectF caretRect(const NodePosition& position) const override;
    QList<QRectF> selectionRects(const NodePosition& from, const NodePosition& to) const override;
    std::optional<NodePosition> moveLeft(const NodePosition& p, MoveUnit unit) const override;
    std::optional<NodePosition> moveRight(const NodePosition& p, MoveUnit unit) const override;
    std::optional<NodePosition> moveUp(const NodePosition& p, qreal x) const override;
    std::optional<NodePosition> moveDown(const NodePosition& p, qreal x) const override;
    NodePosition positionAtX(qreal x, bool lastLine) const override;
    NodePosition lineStart(const NodePosition& p) const override;
    NodePosition lineEnd(const NodePosition& p) const override;
    std::pair<NodePosition, NodePosition> wordAt(const NodePosition& p) const override;
    bool pressAt(QPointF point, Qt::KeyboardModifiers modifiers) override;
    Qt::CursorShape cursorAt(QPointF point) const override;
    QList<QPair<QWidget*, QRectF>> childWidgets() const override;

    const QTextLayout& textLayout() const { return _layout; }
    QPointF textOrigin() const { return _origin; }
    int textLength() const;
    QRectF checkBoxRect() const;

protected:
    QSizeF performLayout(qreal width) override;
    // The space left of the text: list markers, check boxes and indents. Block kinds that
    // draw their own marker override it with paintMarker().
    virtual qreal markerWidth() const;
    virtual void paintMarker(QPainter& painter) const;
    // Extra formats laid over the runs of the shown text (code highlighting).
    virtual void decorateFormats(const QString&, QList<QTextLayout::FormatRange>&) const {}
    // Space kept free left of a line that starts at y (a first-line indent, a drop cap).
    virtual qreal lineInset(int /*lineIndex*/, qreal /*y*/) const { return 0; }
    // Top and height of each line, in text coordinates.
    const std::vector<std::pair<qreal, qreal>>& lineBoxes() const { return _lineBoxes; }
    const QFont& baseFont() const { return _baseFont; }
    Editor* editor() const { return _editor; }

private:
    struct Placeholder {
        InlinePlaceholderView view;
        QPointer<QWidget> widget;
    };
    // The position clamped to the node, by value (offset 0 for a position of another kind).
    TextNodePosition clampedTextPosition(const NodePosition& p) const;
    int offsetOf(const NodePosition& p) const;
    int lineIndexFor(int offset, TextAffinity affinity) const;
    int lineIndexAtY(qreal y) const;
    TextNodePosition positionInLine(int lineIndex, qreal x) const;
    QRectF placeholderRect(int offset) const;

    Editor* _editor;
    InlineStyler _inlineStyler;
    InlinePlaceholderBuilder _placeholderBuilder;
    QWidget* _widgetParent;
    std::function<int()> _ordinal;
    QTextLayout _layout;
    QPointF _origin;
    std::vector<std::pair<qreal, qreal>> _lineBoxes; // top, height per line (text coordinates)
    std::map<int, Placeholder> _placeholders;
    QFont _baseFont;
};

} // namespace zn
