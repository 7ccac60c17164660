#include "widgets/rich_doc_editor/lined_empty_paragraph.h"

#include "core/editor/mutable_document.h"
#include "widgets/rich_doc_editor/blocks/placeholder_scope.h"

#include <cmath>

namespace zn {

LinedEmptyParagraph::LinedEmptyParagraph(NodePtr node, const ComponentContext& context, qreal lineHeightPx,
                                         qreal indent)
    : TextBlockComponent(std::move(node), &context.editor, context.stylesheet.inlineStyler, currentBlockPlaceholders(),
                         context.widgetParent, {})
    , _lineHeightPx(lineHeightPx)
    , _indent(indent)
{
}

QSizeF LinedEmptyParagraph::performLayout(qreal width)
{
    // The paragraph's spacing above and below would push the caret off its line.
    _style.padding.setTop(0);
    _style.padding.setBottom(0);
    _style.minHeight = 0;
    TextBlockComponent::performLayout(width);
    return {width, _lineHeightPx};
}

bool KXLinedEmptyParagraphHeightBuilder::accepts(const MutableDocument& document, const DocumentNode& node) const
{
    if (!_settings.lined || !std::isfinite(_settings.lineHeightPx) || _settings.lineHeightPx <= 0)
        return false;
    const auto* paragraph = dynamic_cast<const ParagraphNode*>(&node);
    if (!paragraph || !paragraph->text().isEmpty())
        return false;
    // Empty headings and quotes keep their own builders.
    if (const auto type = node.metadata().attribution(node_keys::blockType);
        type && !type->id().toLower().contains(QLatin1String("paragraph")))
        return false;
    const NodePtr stored = document.nodeById(node.id());
    return stored && !stored->metadata().contains(node_keys::kxBlockType);
}

std::unique_ptr<BlockComponent> KXLinedEmptyParagraphHeightBuilder::create(const ComponentContext& context,
                                                                           const NodePtr& node)
{
    if (!accepts(context.editor.document(), *node))
        return nullptr;
    return std::make_unique<LinedEmptyParagraph>(node, context, _settings.lineHeightPx,
                                                 std::max<qreal>(0, _settings.indent));
}

} // namespace zn
