// Joining the selected blocks into one code block, and splitting code blocks into lines.
#include "core/editor/codec/draft_reader.h"
#include "core/editor/ops/ops_internal.h"

#include <QUuid>

namespace zn {

using namespace ops;

bool EditingOps::isCodeBlockNode(const DocumentNode& node) { return kxBlockType(node) == u"code_block"; }

namespace {

QString plainTextOfConvertible(const DocumentNode& node)
{
    const auto* t = dynamic_cast<const TextNode*>(&node);
    if (!t)
        return {};
    const QString s = t->text().toPlainText();
    return s == kZwsp ? QString() : s;
}

} // namespace

void EditingOps::toggleCodeBlockNode()
{
    const auto sel = composer().selection();
    if (!sel)
        return;
    const auto [first, last] = selectionNodeRange(*sel);
    if (first < 0)
        return;
    std::vector<NodePtr> nodes;
    for (int i = first; i <= last; ++i) {
        const NodePtr& n = document().nodeAt(i);
        if (!isEditableTextNode(*n))
            return;
        nodes.push_back(n);
    }
    if (nodes.empty())
        return;
    const bool allCode = std::all_of(nodes.begin(), nodes.end(),
                                     [](const NodePtr& n) { return as<ParagraphNode>(n) && isCodeBlockNode(*n); });
    if (allCode) {
        for (int i = last; i >= first; --i) {
            const NodePtr node = document().nodeAt(i);
            const QStringList lines = plainTextOfConvertible(*node).split(u'\n');
            const auto meta = metadataWithout(node->metadata(), {node_keys::blockType, node_keys::kxBlockType,
                                                                  QStringLiteral("language")});
            auto lineText = [](const QString& line) { return AttributedText(line.isEmpty() ? kZwsp : line); };
            std::vector<EditRequestPtr> batch{replace(node->id(), makeParagraph(node->id(), lineText(lines.first()), meta))};
            for (int k = 1; k < lines.size(); ++k)
                batch.push_back(std::make_shared<InsertNodeAtIndexRequest>(
                    i + k, makeParagraph(QUuid::createUuid().toString(QUuid::WithoutBraces), lineText(lines.at(k)))));
            const int caretOffset = lines.first().isEmpty() ? 1 : int(lines.first().size());
            batch.push_back(selectCaret(node->id(), caretOffset));
            _editor.execute(batch);
        }
        mdDirty = true;
        emitDraftNow(QStringLiteral("toggleCodeBlockOff"));
        return;
    }
    QStringList texts;
    for (const auto& n : nodes)
        texts << plainTextOfConvertible(*n);
    const AttributedText code = buildCodeBlockText(texts.join(u'\n'));
    NodeMetadata meta;
    meta.setAttribution(node_keys::blockType, NamedAttribution::get(QStringLiteral("code_block")));
    meta.set(node_keys::kxBlockType, QStringLiteral("code_block"));
    if (as<ParagraphNode>(nodes.front())) {
        const QVariant lang = nodes.front()->metadata().value(QStringLiteral("language"));
        if (lang.typeId() == QMetaType::QString && !lang.toString().trimmed().isEmpty())
            meta.set(QStringLiteral("language"), lang.toString().trimmed());
    }
    const QString id = nodes.front()->id();
    std::vector<EditRequestPtr> batch{replace(id, makeParagraph(id, code, meta))};
    for (size_t k = 1; k < nodes.size(); ++k)
        batch.push_back(std::make_shared<DeleteNodeRequest>(nodes[k]->id()));
    batch.push_back(selectCaret(id, code.length()));
    _editor.execute(batch);
    mdDirty = true;
    emitDraftNow(QStringLiteral("toggleCodeBlockOn"));
}

} // namespace zn
