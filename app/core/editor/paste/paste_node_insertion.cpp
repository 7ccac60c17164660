#include "core/editor/paste/paste_node_insertion.h"

#include "core/editor/codec/markdown_reader.h"
#include "core/editor/codec/paragraph_display_styling.h"
#include "core/editor/codec/text_style_helpers.h"
#include "core/editor/default_edit_commands.h"
#include "core/editor/document_composer.h"
#include "core/editor/editor.h"
#include "core/editor/mutable_document.h"
#include "core/editor/ops/editing_ops.h"
#include "utils/log_categories.h"

#include <QUuid>

namespace zn {

namespace {

const QString kPasteZwsp = QString(QChar(0x200B));

bool isPasteTextBlock(const DocumentNode& n)
{
    return dynamic_cast<const ParagraphNode*>(&n) || dynamic_cast<const ListItemNode*>(&n) || dynamic_cast<const TaskNode*>(&n);
}

bool isEmptyPasteTextBlock(const DocumentNode& n)
{
    const auto* t = dynamic_cast<const TextNode*>(&n);
    if (!t || !isPasteTextBlock(n))
        return false;
    const QString s = t->text().toPlainText();
    return s.isEmpty() || s == kPasteZwsp;
}

QString pasteBlockTypeOf(const DocumentNode& n)
{
    const auto a = n.metadata().attribution(node_keys::blockType);
    return a ? a->id() : QString();
}

QString uuidId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Text of `node` with `given` put in at g: spans running across g stretch over it.
AttributedText mergedText(const AttributedText& base, int g, const AttributedText& given)
{
    AttributedText next = base;
    AttributionSet across;
    if (g > 0 && g < base.length()) {
        const AttributionSet before = base.getAllAttributionsAt(g - 1);
        const AttributionSet after = base.getAllAttributionsAt(g);
        for (const auto& a : before)
            if (after.contains(a))
                across.insert(a);
    }
    next.insertString(g, given.toPlainText(), across);
    const auto spans = given.getAttributionSpansInRange([](const Attribution&) { return true; }, 0,
                                                        std::max(0, given.length() - 1));
    for (const AttributionSpan& s : spans) {
        try {
            next.addAttribution(s.attribution, g + s.start, g + s.end, false);
        } catch (const std::exception& e) {
            qCDebug(lcEditor) << "[WYS] pasted span skipped:" << e.what();
        }
    }
    return next;
}

NodePtr withNewText(const DocumentNode& node, const AttributedText& text)
{
    if (const auto* t = dynamic_cast<const TextNode*>(&node))
        return t->withText(text);
    return nullptr;
}

void placeCaretAtEnd(EditingOps& ops, const QString& id)
{
    const NodePtr n = ops.document().nodeById(id);
    if (!n)
        return;
    ops.editor().execute(std::make_shared<ChangeSelectionRequest>(
        DocumentSelection::collapsed(DocumentPosition{id, n->endPosition()}), SelectionReason::userInteraction));
}

} // namespace

bool isCaretInStructuralBlock(EditingOps& ops)
{
    const auto& sel = ops.composer().selection();
    if (!sel)
        return false;
    const auto p = ops.document().nodeAs<ParagraphNode>(sel->extent.nodeId);
    if (!p)
        return false;
    const QString kx = p->metadata().string(node_keys::kxBlockType);
    return kx == QLatin1String("code_block") || kx == QLatin1String("math_block") || kx == QLatin1String("diagram")
        || pasteBlockTypeOf(*p) == QLatin1String("blockquote") || pasteBlockTypeOf(*p) == QLatin1String("code_block");
}

void deleteSelectionAcross(EditingOps& ops, const DocumentSelection& selection, bool skipSnapshot)
{
    MutableDocument& doc = ops.document();
    if (!doc.contains(selection.base.nodeId) || !doc.contains(selection.extent.nodeId))
        return;
    const DocumentRange range = selection.normalize(doc);
    const int startIndex = doc.indexOf(range.start.nodeId);
    const NodePtr startNode = doc.nodeById(range.start.nodeId);
    const bool oneNode = range.start.nodeId == range.end.nodeId;
    const bool textEnds = isTextPosition(range.start.nodePosition) && isTextPosition(range.end.nodePosition);
    const auto* para = dynamic_cast<const ParagraphNode*>(startNode.get());
    const bool atomicStart = para && isAtomicParagraphNode(*para);
    if (!skipSnapshot)
        ops.pushSnapshot(QStringLiteral("cut"), true);
    if (oneNode && (!textEnds || !isPasteTextBlock(*startNode) || atomicStart)) {
        ops.editor().execute(std::make_shared<DeleteNodeRequest>(startNode->id()));
        ops.ensureTrailingCaretParagraph();
        if (const NodePtr target = ops.nearestCaretParagraph(startIndex))
            ops.editor().execute(std::make_shared<ChangeSelectionRequest>(
                DocumentSelection::collapsed(DocumentPosition{target->id(), target->beginningPosition()}),
                SelectionReason::userInteraction));
        return;
    }
    const NodePtr endNode = doc.nodeById(range.end.nodeId);
    if (!oneNode && !(textEnds && isPasteTextBlock(*startNode) && isPasteTextBlock(*endNode))) {
        // A run that starts or ends in a block without text goes whole.
        QStringList ids;
        for (int i = doc.indexOf(range.end.nodeId); i >= startIndex; --i)
            ids << doc.nodeAt(i)->id();
        std::vector<EditRequestPtr> reqs;
        for (const QString& id : std::as_const(ids))
            reqs.push_back(std::make_shared<DeleteNodeRequest>(id));
        ops.editor().execute(reqs);
        ops.ensureTrailingCaretParagraph();
        if (const NodePtr target = ops.nearestCaretParagraph(startIndex))
            ops.editor().execute(std::make_shared<ChangeSelectionRequest>(
                DocumentSelection::collapsed(DocumentPosition{target->id(), target->beginningPosition()}),
                SelectionReason::userInteraction));
        return;
    }
    ops.editor().execute(std::make_shared<DeleteContentRequest>(range));
    // An emptied paragraph keeps the caret's zero-width space.
    if (const auto p = doc.nodeAs<ParagraphNode>(range.start.nodeId); p && p->text().isEmpty())
        ops.editor().execute({std::make_shared<ReplaceNodeRequest>(p->id(), p->withText(AttributedText(kPasteZwsp))),
                              std::make_shared<ChangeSelectionRequest>(
                                  DocumentSelection::collapsed(DocumentPosition::text(p->id(), 0)),
                                  SelectionReason::userInteraction)});
    ops.ensureTrailingCaretParagraph();
}

void insertPlainTextAtCaret(EditingOps& ops, const QString& rawText)
{
    QString text = rawText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    ops.suppressMdPrefixAutoConvertOnce = true;
    ops.suppressBlockAutoConvertOnce = true;
    if (ops.host().requestFocus)
        ops.host().requestFocus();
    auto sel = ops.composer().selection();
    if (!sel) {
        ops.suppressMdPrefixAutoConvertOnce = false;
        ops.suppressBlockAutoConvertOnce = false;
        return;
    }
    if (!sel->isCollapsed() && sel->base.nodeId != sel->extent.nodeId) {
        deleteSelectionAcross(ops, *sel, true);
        sel = ops.composer().selection();
        if (!sel)
            return;
    }
    const QStringList lines = text.split(QLatin1Char('\n'));
    const NodePtr caretNode = ops.document().nodeById(sel->extent.nodeId);
    const auto* caretPara = dynamic_cast<const ParagraphNode*>(caretNode.get());
    const bool keepsLines = caretPara
        && (caretPara->metadata().string(node_keys::kxBlockType) == QLatin1String("code_block")
            || pasteBlockTypeOf(*caretPara) == QLatin1String("code_block")
            || pasteBlockTypeOf(*caretPara) == QLatin1String("blockquote"));
    if (lines.size() == 1 || keepsLines) {
        ops.insertCharacter(text);
        return;
    }
    const auto* caretList = dynamic_cast<const ListItemNode*>(caretNode.get());
    const auto* caretTask = dynamic_cast<const TaskNode*>(caretNode.get());
    if (!lines.first().isEmpty())
        ops.insertCharacter(lines.first());
    ops.suppressMdPrefixAutoConvertOnce = false;
    ops.suppressBlockAutoConvertOnce = false;
    // One transaction: listeners see the pasted lines once, however many there are.
    ops.editor().startTransaction();
    for (int i = 1; i < lines.size(); ++i) {
        const auto now = ops.composer().selection();
        if (!now)
            break; // the selection went away: the rest of the lines are dropped
        const QString id = uuidId();
        NodePtr node;
        if (caretList)
            node = std::make_shared<ListItemNode>(id, caretList->type(), AttributedText(lines.at(i)), caretList->indent());
        else if (caretTask)
            node = std::make_shared<TaskNode>(id, AttributedText(lines.at(i)), false, caretTask->indent());
        else
            node = std::make_shared<ParagraphNode>(id, AttributedText(lines.at(i)));
        ops.editor().execute({std::make_shared<InsertNodeAfterNodeRequest>(now->extent.nodeId, node),
                              std::make_shared<ChangeSelectionRequest>(
                                  DocumentSelection::collapsed(DocumentPosition{id, node->endPosition()}),
                                  SelectionReason::userInteraction)});
    }
    ops.editor().endTransaction();
    if (ops.host().rebuild)
        ops.host().rebuild();
}

void insertParsedNodesAtCaret(EditingOps& ops, std::vector<NodePtr> nodes)
{
    MutableDocument& doc = ops.document();
    auto sel = ops.composer().selection();
    if (nodes.empty() || !sel)
        return;
    if (!sel->isCollapsed()) {
        if (sel->base.nodeId == sel->extent.nodeId) {
            if (const auto p = doc.nodeAs<ParagraphNode>(sel->extent.nodeId)) {
                const auto* b = asTextPosition(sel->base.nodePosition);
                const auto* e = asTextPosition(sel->extent.nodePosition);
                if (b && e) {
                    const int lo = std::clamp(std::min(b->offset, e->offset), 0, p->text().length());
                    const int hi = std::clamp(std::max(b->offset, e->offset), lo, p->text().length());
                    AttributedText t = p->text();
                    t.removeRegion(lo, hi);
                    ops.editor().execute({std::make_shared<ReplaceNodeRequest>(p->id(), p->withText(t)),
                                          std::make_shared<ChangeSelectionRequest>(
                                              DocumentSelection::collapsed(DocumentPosition::text(p->id(), lo)),
                                              SelectionReason::userInteraction)});
                }
            }
        } else {
            deleteSelectionAcross(ops, *sel, true);
        }
        sel = ops.composer().selection();
        if (!sel)
            return;
    }
    const NodePtr caretBlock = doc.nodeById(sel->extent.nodeId);
    if (!caretBlock)
        return;
    QString lastId = nodes.front()->id();
    const NodePtr& first = nodes.front();
    if (isEmptyPasteTextBlock(*caretBlock) && !isVirtualNodeId(caretBlock->id())) {
        std::vector<EditRequestPtr> reqs{std::make_shared<ReplaceNodeRequest>(caretBlock->id(), first)};
        QString after = first->id();
        for (size_t i = 1; i < nodes.size(); ++i) {
            reqs.push_back(std::make_shared<InsertNodeAfterNodeRequest>(after, nodes[i]));
            after = nodes[i]->id();
        }
        lastId = after;
        ops.editor().execute(reqs);
    } else if (nodes.size() > 1 || !isPasteTextBlock(*first) || !isPasteTextBlock(*caretBlock)
               || [&] {
                      static const QStringList blockKinds{QStringLiteral("code_block"), QStringLiteral("math_block"),
                                                          QStringLiteral("asset_block"), QStringLiteral("diagram"),
                                                          QStringLiteral("ref_block"), QStringLiteral("blockquote")};
                      return dynamic_cast<const ParagraphNode*>(first.get())
                          && blockKinds.contains(pasteBlockTypeOf(*first));
                  }()) {
        std::vector<EditRequestPtr> reqs;
        QString after = caretBlock->id();
        for (const NodePtr& n : nodes) {
            reqs.push_back(std::make_shared<InsertNodeAfterNodeRequest>(after, n));
            after = n->id();
        }
        lastId = after;
        ops.editor().execute(reqs);
    } else {
        // One text block into a text block with text: an inline merge at the caret.
        const auto* given = dynamic_cast<const TextNode*>(first.get());
        if (given->text().isEmpty())
            return;
        const auto* caretText = dynamic_cast<const TextNode*>(caretBlock.get());
        const auto* pos = asTextPosition(sel->extent.nodePosition);
        const int g = pos ? std::clamp(pos->offset, 0, caretText->text().length()) : caretText->text().length();
        if (dynamic_cast<const ParagraphNode*>(caretBlock.get())) {
            const NodePtr merged = withNewText(*caretBlock, mergedText(caretText->text(), g, given->text()));
            ops.editor().execute({std::make_shared<ReplaceNodeRequest>(caretBlock->id(), merged),
                                  std::make_shared<ChangeSelectionRequest>(
                                      DocumentSelection::collapsed(DocumentPosition::text(caretBlock->id(), g + given->text().length())),
                                      SelectionReason::userInteraction)});
        } else {
            ops.insertCharacterInNonParagraphTextNode(*caretText, *sel, given->text().toPlainText());
        }
        if (ops.host().rebuild)
            ops.host().rebuild();
        return;
    }
    const NodePtr last = doc.nodeById(lastId);
    if (last && !isPasteTextBlock(*last)) {
        const QString id = ops.newNodeId();
        ops.editor().execute(std::make_shared<InsertNodeAfterNodeRequest>(lastId, std::make_shared<ParagraphNode>(id, AttributedText())));
        lastId = id;
    }
    if (ops.host().rebuild)
        ops.host().rebuild();
    placeCaretAtEnd(ops, lastId);
    if (ops.host().requestFocus)
        ops.host().requestFocus();
}

NodePtr makeImageBlock(const QString& id, const QString& url)
{
    NodeMetadata md;
    md.set(QStringLiteral("width"), 400.0);
    md.set(QStringLiteral("align"), QStringLiteral("left"));
    return std::make_shared<ImageNode>(id, url, QString(), md);
}

NodePtr makeAssetBlock(const QString& id, const QString& displayName, const QString& resourceUrl,
                       std::optional<qint64> sizeBytes)
{
    NodeMetadata md;
    md.setAttribution(node_keys::blockType, namedAttr(QStringLiteral("asset_block")));
    md.set(node_keys::kxBlockType, QStringLiteral("asset"));
    md.set(QStringLiteral("resource_id"), resourceUrl);
    md.set(QStringLiteral("mime"), guessMimeFromName(displayName));
    if (sizeBytes)
        md.set(QStringLiteral("size_bytes"), *sizeBytes);
    return std::make_shared<ParagraphNode>(id, AttributedText(displayName.isEmpty() ? kPasteZwsp : displayName), md);
}

NodePtr makeImageCaption(const QString& id, const QString& imageId)
{
    NodeMetadata md;
    md.set(node_keys::kxBlockType, QStringLiteral("image_caption"));
    md.set(QStringLiteral("_captionFor"), imageId);
    return std::make_shared<ParagraphNode>(id, AttributedText(), md);
}

} // namespace zn
