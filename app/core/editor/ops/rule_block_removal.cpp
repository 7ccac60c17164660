#include "core/editor/ops/rule_block_removal.h"

#include "core/editor/default_edit_commands.h"
#include "core/editor/editor.h"

#include <QDateTime>

#include <optional>

namespace zn {

namespace {

QString ruleRemovalParagraphId()
{
    static int sequence = 0;
    return QStringLiteral("n_%1_%2").arg(QDateTime::currentMSecsSinceEpoch() * 1000).arg(++sequence);
}

DocumentPosition ruleRemovalEdge(const NodePtr& node, bool end)
{
    if (const auto* t = dynamic_cast<const TextNode*>(node.get()))
        return DocumentPosition::text(node->id(), end ? t->text().length() : 0);
    return end ? DocumentPosition::downstream(node->id()) : DocumentPosition::upstream(node->id());
}

} // namespace

void deleteRuleBlock(Editor& editor, const QString& nodeId)
{
    MutableDocument& doc = editor.document();
    const int index = doc.indexOf(nodeId);
    if (index < 0)
        return;
    // The note's header and footer are not places for the caret.
    auto bodyNode = [&doc](int i) { return i >= 0 && i < doc.nodeCount() && !isVirtualNodeId(doc.nodeAt(i)->id()); };
    std::vector<EditRequestPtr> batch;
    std::optional<DocumentPosition> target;
    if (bodyNode(index + 1)) {
        target = ruleRemovalEdge(doc.nodeAt(index + 1), false);
    } else if (bodyNode(index - 1)) {
        target = ruleRemovalEdge(doc.nodeAt(index - 1), true);
    } else {
        const QString id = ruleRemovalParagraphId();
        batch.push_back(std::make_shared<InsertNodeAtIndexRequest>(
            index + 1, std::make_shared<ParagraphNode>(id, AttributedText(QString(QChar(0x200B))))));
        target = DocumentPosition::text(id, 0);
    }
    batch.push_back(std::make_shared<ChangeSelectionRequest>(DocumentSelection::collapsed(*target),
                                                             SelectionReason::userInteraction));
    batch.push_back(std::make_shared<DeleteNodeRequest>(nodeId));
    editor.execute(batch);
}

} // namespace zn
