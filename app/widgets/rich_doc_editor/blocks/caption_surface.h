#pragma once
#include "widgets/rich_doc_editor/text_block_component.h"

namespace zn {

class MutableDocument;

// The caption under an image: small italic text in the paper's high-contrast ink, with the
// hint "Add image caption here..." while it is empty (or only U+200B).
class CaptionSurface : public TextBlockComponent {
public:
    CaptionSurface(NodePtr node, const ComponentContext& context, qreal baseFontSize, QColor paper);

    // The hint shown now, empty when the caption has text.
    QString placeholder() const;
    void paint(QPainter& painter, const ComponentPaintContext& context) const override;

protected:
    QSizeF performLayout(qreal width) override;

private:
    qreal _baseFontSize;
    QColor _ink;
};

// Marked as an image caption and directly under an image; a caption anywhere else is an
// orphan and shows as a plain paragraph.
bool isImageCaption(const MutableDocument& document, const DocumentNode& node);

} // namespace zn
