#include "core/editor/document_node.h"

#include <algorithm>
#include <typeinfo>

namespace zn {

bool DocumentNode::hasEquivalentContent(const DocumentNode& other) const
{
    return typeid(*this) == typeid(other) && _metadata == other._metadata;
}

NodePtr DocumentNode::withMetadata(const NodeMetadata& metadata) const
{
    auto n = clone();
    n->_metadata = metadata;
    return n;
}

NodePtr DocumentNode::withId(const QString& id) const
{
    auto n = clone();
    n->_id = id;
    return n;
}

NodePtr TextNode::withText(const AttributedText& text) const
{
    auto n = clone();
    static_cast<TextNode&>(*n)._text = text;
    return n;
}

bool TextNode::containsPosition(const NodePosition& position) const
{
    const auto* t = asTextPosition(position);
    return t && t->offset >= 0 && t->offset <= _text.length();
}

NodePosition TextNode::clampPosition(const NodePosition& position) const
{
    if (const auto* t = asTextPosition(position))
        return TextNodePosition{std::clamp(t->offset, 0, _text.length()), t->affinity};
    return std::get<UpstreamDownstreamNodePosition>(position).isUpstream() ? beginningPosition() : endPosition();
}

QString TextNode::copyContent(const NodePosition& a, const NodePosition& b) const
{
    const int x = std::get<TextNodePosition>(clampPosition(a)).offset;
    const int y = std::get<TextNodePosition>(clampPosition(b)).offset;
    return _text.toPlainText().mid(std::min(x, y), std::abs(x - y));
}

ParagraphNode::ParagraphNode(QString id, AttributedText text, NodeMetadata metadata, int indent)
    : TextNode(std::move(id), std::move(text), std::move(metadata)), _indent(indent)
{
    if (!_metadata.contains(node_keys::blockType))
        _metadata.setAttribution(node_keys::blockType, NamedAttribution::get(QStringLiteral("paragraph")));
}

bool ParagraphNode::hasEquivalentContent(const DocumentNode& other) const
{
    if (typeid(other) != typeid(ParagraphNode))
        return false;
    const auto& o = static_cast<const ParagraphNode&>(other);
    return _text == o._text && _indent == o._indent && _metadata == o._metadata;
}

ListItemNode::ListItemNode(QString id, ListItemType type, AttributedText text, int indent, NodeMetadata metadata)
    : TextNode(std::move(id), std::move(text), std::move(metadata)), _type(type), _indent(std::max(indent, 0))
{
}

std::shared_ptr<ListItemNode> ListItemNode::ordered(QString id, AttributedText text, int indent)
{
    return std::make_shared<ListItemNode>(std::move(id), ListItemType::ordered, std::move(text), indent);
}

std::shared_ptr<ListItemNode> ListItemNode::unordered(QString id, AttributedText text, int indent)
{
    return std::make_shared<ListItemNode>(std::move(id), ListItemType::unordered, std::move(text), indent);
}

NodePtr ListItemNode::withIndent(int indent) const
{
    auto n = std::make_shared<ListItemNode>(*this);
    n->_indent = std::max(indent, 0);
    return n;
}

NodePtr ListItemNode::withType(ListItemType type) const
{
    auto n = std::make_shared<ListItemNode>(*this);
    n->_type = type;
    return n;
}

bool ListItemNode::hasEquivalentContent(const DocumentNode& other) const
{
    if (typeid(other) != typeid(ListItemNode))
        return false;
    const auto& o = static_cast<const ListItemNode&>(other);
    return _type == o._type && _indent == o._indent && _text == o._text && _metadata == o._metadata;
}

TaskNode::TaskNode(QString id, AttributedText text, bool isComplete, int indent, NodeMetadata metadata)
    : TextNode(std::move(id), std::move(text), std::move(metadata)), _isComplete(isComplete), _indent(std::max(indent, 0))
{
}

NodePtr TaskNode::withComplete(bool isComplete) const
{
    auto n = std::make_shared<TaskNode>(*this);
    n->_isComplete = isComplete;
    return n;
}

NodePtr TaskNode::withIndent(int indent) const
{
    auto n = std::make_shared<TaskNode>(*this);
    n->_indent = std::max(indent, 0);
    return n;
}

bool TaskNode::hasEquivalentContent(const DocumentNode& other) const
{
    if (typeid(other) != typeid(TaskNode))
        return false;
    const auto& o = static_cast<const TaskNode&>(other);
    return _isComplete == o._isComplete && _indent == o._indent && _text == o._text && _metadata == o._metadata;
}

bool BlockNode::containsPosition(const NodePosition& position) const
{
    return std::holds_alternative<UpstreamDownstreamNodePosition>(position);
}

NodePosition BlockNode::clampPosition(const NodePosition& position) const
{
    if (const auto* t = asTextPosition(position))
        return t->offset <= 0 ? beginningPosition() : endPosition();
    return position;
}

ImageNode::ImageNode(QString id, QString imageUrl, QString altText, NodeMetadata metadata)
    : BlockNode(std::move(id), std::move(metadata)), _imageUrl(std::move(imageUrl)), _altText(std::move(altText))
{
}

bool ImageNode::hasEquivalentContent(const DocumentNode& other) const
{
    if (typeid(other) != typeid(ImageNode))
        return false;
    const auto& o = static_cast<const ImageNode&>(other);
    return _imageUrl == o._imageUrl && _altText == o._altText && _metadata == o._metadata;
}

} // namespace zn
