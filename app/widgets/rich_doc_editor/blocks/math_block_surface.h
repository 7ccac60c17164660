#pragma once
#include "core/typeset/math_box.h"
#include "widgets/rich_doc_editor/blocks/atomic_text_surface.h"

#include <QColor>

#include <functional>
#include <optional>

namespace zn {

// A block formula: the paragraph's LaTeX typeset in display style, centred in the text
// column and scaled down when wider than it. A formula that does not parse shows its
// source in a dashed box; an empty one shows an empty slot. The block is one unit for the
// caret; a plain click on it reports a tap (LaTeX without zero-width spaces, node id) so
// that the formula editor opens.
class MathBlockSurface : public AtomicTextSurface {
public:
    using Tap = std::function<void(const QString& latex, const QString& nodeId)>;

    MathBlockSurface(NodePtr node, QColor ink, qreal fontSize, Tap onTap);

    // The LaTeX the block holds: its text without zero-width spaces, trimmed.
    QString latex() const;
    // False when the LaTeX does not parse (the source is shown instead).
    bool typeset() const { return _box.has_value(); }
    // Where the formula (or its source box) is drawn, in the component's coordinates.
    QRectF contentRect() const { return _content; }

    void paint(QPainter& painter, const ComponentPaintContext& context) const override;
    bool pressAt(QPointF point, Qt::KeyboardModifiers modifiers) override;
    Qt::CursorShape cursorAt(QPointF point) const override;

protected:
    QSizeF performLayout(qreal width) override;

private:
    QColor _ink;
    qreal _fontSize;
    Tap _onTap;
    std::optional<MathBox> _box;
    QString _typesetFor; // the LaTeX _box or _source was made from
    QString _source; // shown when the LaTeX does not parse
    qreal _scale = 1;
    QRectF _content;
};

} // namespace zn
