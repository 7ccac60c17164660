#pragma once
#include "widgets/rich_doc_editor/document_view.h"

#include <QColor>
#include <QList>
#include <QRectF>

namespace zn {

// One span to draw over the text: its text, its box in the document and its direction.
struct SuperSubSpanLayout {
    QString text;
    QRectF rect;
    bool superscript = true;
};

// Draws superscript and subscript text over the document. The stylesheet lays those spans
// out small and transparent, so they keep their room in the line; this layer draws their
// text there, raised or lowered, in the ink colour. It reads the document and its layout
// at each paint, so it follows typing, reflow and scrolling, and never takes the pointer.
class SuperSubOverlayLayer : public DocumentLayer {
public:
    SuperSubOverlayLayer(QColor ink, qreal fontSize) : _ink(ink), _fontSize(fontSize) {}

    void setInk(const QColor& ink, qreal fontSize)
    {
        _ink = ink;
        _fontSize = fontSize;
    }
    // The spans of the nodes that meet `area` (document coordinates): superscripts, then
    // subscripts of each node; empty or unlaid spans are left out.
    static QList<SuperSubSpanLayout> computeLayoutData(DocumentView& view, const QRectF& area);

    void paint(QPainter& painter, DocumentView& view, const QRectF& visibleRect) override;

private:
    QColor _ink;
    qreal _fontSize;
};

} // namespace zn
