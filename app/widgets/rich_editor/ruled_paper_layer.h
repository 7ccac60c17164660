#pragma once
#include "widgets/rich_doc_editor/document_view.h"

#include <QColor>

namespace zn {

// Ruled or grid paper under the note's blocks: a line at the bottom of every rule unit
// from the top of the content, and on grid paper vertical lines at the same spacing.
class RuledPaperLayer : public DocumentLayer {
public:
    struct Look {
        bool lined = false;
        bool grid = false;
        qreal ruleUnit = 0;
        qreal top = 0;      // the content's top in document coordinates
        qreal baseline = 0; // a rule sits this far below the top of each line (the text baseline)
        QColor color;
        Qt::PenStyle style = Qt::SolidLine;
    };
    void setLook(const Look& look) { _look = look; }
    const Look& look() const { return _look; }
    bool paints() const { return (_look.lined || _look.grid) && _look.ruleUnit > 0; }

    void paint(QPainter& painter, DocumentView& view, const QRectF& visibleRect) override;

    static Qt::PenStyle penStyleFor(const QString& lineStyle);

private:
    Look _look;
};

} // namespace zn
