#pragma once
#include "widgets/rich_doc_editor/text_block_component.h"

namespace zn {

// A quote: the quote paragraph as the stylesheet styles it, with a 3-pixel stripe in the
// text colour down its left side (8 from the edge, 8 from top and bottom).
class QuoteStripeSurface : public TextBlockComponent {
public:
    static constexpr qreal kStripeWidth = 3;
    static constexpr qreal kStripeOpacity = 0.34;

    QuoteStripeSurface(NodePtr node, const ComponentContext& context);
    void paint(QPainter& painter, const ComponentPaintContext& context) const override;
    QRectF stripeRect() const;

protected:
    QSizeF performLayout(qreal width) override;
};

bool isQuoteParagraph(const DocumentNode& node);

} // namespace zn
