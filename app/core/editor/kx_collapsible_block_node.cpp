#include "core/editor/kx_collapsible_block_node.h"

#include <typeinfo>

namespace zn {

KXCollapsibleBlockNode::KXCollapsibleBlockNode(AttributedText contentText, QString id, bool isExpanded,
                                               AttributedText titleText, NodeMetadata metadata)
    : BlockNode(std::move(id), std::move(metadata))
    , _titleText(std::move(titleText))
    , _contentText(std::move(contentText))
    , _isExpanded(isExpanded)
{
}

std::shared_ptr<KXCollapsibleBlockNode> KXCollapsibleBlockNode::copyWith(bool isExpanded,
                                                                         std::optional<AttributedText> titleText,
                                                                         std::optional<AttributedText> contentText) const
{
    NodeMetadata m = _metadata;
    if (titleText)
        m.set(QStringLiteral("title"), titleText->toPlainText());
    if (contentText)
        m.set(QStringLiteral("content"), contentText->toPlainText());
    m.set(QStringLiteral("isExpanded"), isExpanded);
    return std::make_shared<KXCollapsibleBlockNode>(contentText ? *contentText : _contentText, _id, isExpanded,
                                                    titleText ? *titleText : _titleText, m);
}

bool KXCollapsibleBlockNode::hasEquivalentContent(const DocumentNode& other) const
{
    if (typeid(other) != typeid(KXCollapsibleBlockNode))
        return false;
    const auto& o = static_cast<const KXCollapsibleBlockNode&>(other);
    return _id == o._id && _isExpanded == o._isExpanded && _titleText.toPlainText() == o._titleText.toPlainText()
        && _contentText.toPlainText() == o._contentText.toPlainText();
}

QString KXCollapsibleBlockNode::copyContent(const NodePosition&, const NodePosition&) const
{
    return _titleText.toPlainText() + QLatin1Char('\n') + _contentText.toPlainText();
}

} // namespace zn
