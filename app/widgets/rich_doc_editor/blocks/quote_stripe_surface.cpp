#include "widgets/rich_doc_editor/blocks/quote_stripe_surface.h"
#include "widgets/rich_doc_editor/blocks/placeholder_scope.h"

#include <QPainter>

namespace zn {

namespace {
constexpr qreal kQuoteStripeInset = 8;
constexpr qreal kQuoteTextInset = 20;
} // namespace

bool isQuoteParagraph(const DocumentNode& node)
{
    if (!dynamic_cast<const ParagraphNode*>(&node))
        return false;
    const auto a = node.metadata().attribution(node_keys::blockType);
    return a && a->id() == QLatin1String("blockquote");
}

QuoteStripeSurface::QuoteStripeSurface(NodePtr node, const ComponentContext& context)
    : TextBlockComponent(std::move(node), &context.editor, context.stylesheet.inlineStyler, currentBlockPlaceholders(),
                         context.widgetParent, {})
{
}

QSizeF QuoteStripeSurface::performLayout(qreal width)
{
    // The text keeps clear of the stripe.
    _style.padding.setLeft(std::max(_style.padding.left(), kQuoteTextInset));
    return TextBlockComponent::performLayout(width);
}

QRectF QuoteStripeSurface::stripeRect() const
{
    return QRectF(kQuoteStripeInset, kQuoteStripeInset, kStripeWidth,
                  std::max<qreal>(0, _size.height() - 2 * kQuoteStripeInset));
}

void QuoteStripeSurface::paint(QPainter& painter, const ComponentPaintContext& context) const
{
    TextBlockComponent::paint(painter, context);
    QColor ink = _style.textStyle.color.value_or(Qt::black);
    ink.setAlphaF(float(kStripeOpacity));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawRoundedRect(stripeRect(), kStripeWidth / 2, kStripeWidth / 2);
    painter.restore();
}

} // namespace zn
