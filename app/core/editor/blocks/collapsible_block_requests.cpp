#include "core/editor/blocks/collapsible_block_requests.h"

#include "core/editor/kx_collapsible_block_node.h"

namespace zn {

namespace {

std::shared_ptr<const KXCollapsibleBlockNode> collapsibleIn(const MutableDocument& document, const QString& id)
{
    const int index = document.indexOf(id);
    if (index < 0)
        return nullptr;
    return std::dynamic_pointer_cast<const KXCollapsibleBlockNode>(document.nodeAt(index));
}

// Keeps the stored spans of a text the user left as it was.
std::optional<AttributedText> changedText(const std::optional<QString>& text, const AttributedText& current)
{
    if (!text || *text == current.toPlainText())
        return std::nullopt;
    return AttributedText(*text);
}

} // namespace

void KXToggleCollapsibleBlockCommand::execute(EditContext& context, CommandExecutor&)
{
    const auto node = collapsibleIn(context.document, _nodeId);
    if (!node)
        return;
    context.document.replaceNode(_nodeId, node->copyWith(!node->isExpanded()));
}

void KXUpdateCollapsibleBlockTextCommand::execute(EditContext& context, CommandExecutor&)
{
    const auto node = collapsibleIn(context.document, _nodeId);
    if (!node)
        return;
    auto title = changedText(_title, node->titleText());
    auto content = changedText(_content, node->contentText());
    if (!title && !content)
        return;
    context.document.replaceNode(_nodeId, node->copyWith(node->isExpanded(), std::move(title), std::move(content)));
}

std::unique_ptr<EditCommand> kxCollapsibleBlockRequestHandler(const EditRequest& request)
{
    if (const auto* t = dynamic_cast<const KXToggleCollapsibleBlockRequest*>(&request))
        return std::make_unique<KXToggleCollapsibleBlockCommand>(t->nodeId);
    if (const auto* u = dynamic_cast<const KXUpdateCollapsibleBlockTextRequest*>(&request))
        return std::make_unique<KXUpdateCollapsibleBlockTextCommand>(u->nodeId, u->title, u->content);
    return nullptr;
}

} // namespace zn
