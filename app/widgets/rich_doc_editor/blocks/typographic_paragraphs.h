#pragma once
#include "widgets/rich_doc_editor/text_block_component.h"

namespace zn {

class MutableDocument;

// A plain paragraph whose first line starts an indent (two font sizes) in.
class FirstLineIndentParagraph : public TextBlockComponent {
public:
    FirstLineIndentParagraph(NodePtr node, const ComponentContext& context, qreal indent);
    qreal indent() const { return _indent; }

protected:
    qreal lineInset(int lineIndex, qreal) const override { return lineIndex == 0 ? _indent : 0; }

private:
    qreal _indent;
};

// The note's first body paragraph with its first letter drawn 3.2 times larger over three
// lines; the letter stays in the text (hidden there) for the caret and the selection.
class DropCapParagraph : public TextBlockComponent {
public:
    DropCapParagraph(NodePtr node, const ComponentContext& context, qreal baseFontSize, QString fontFamily,
                     QColor color, QColor selectionColor);

    QString capText() const;
    QRectF capRect() const;
    void paint(QPainter& painter, const ComponentPaintContext& context) const override;

protected:
    QSizeF performLayout(qreal width) override;
    qreal lineInset(int, qreal y) const override;
    void decorateFormats(const QString& display, QList<QTextLayout::FormatRange>& formats) const override;

private:
    QFont capFont() const;
    qreal _baseFontSize;
    QString _fontFamily;
    QColor _color;
    QColor _selectionColor;
};

// A plain paragraph (no other block type) that is no heading line (no "h1_body".."h6_body").
bool isPlainBodyParagraph(const DocumentNode& node);
// The id of the note's first plain paragraph with text, remembered until the number of
// nodes changes (so editing text keeps the cap where it is).
class FirstBodyParagraphTracker {
public:
    bool isFirst(const MutableDocument& document, const QString& nodeId);

private:
    int _nodeCount = -1;
    QString _id;
};

} // namespace zn
