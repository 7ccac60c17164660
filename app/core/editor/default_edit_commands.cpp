#include "core/editor/default_edit_commands.h"

#include <algorithm>

namespace zn {

namespace {

class FunctionCommand : public EditCommand {
public:
    explicit FunctionCommand(std::function<void(EditContext&, CommandExecutor&)> fn) : _fn(std::move(fn)) {}
    void execute(EditContext& context, CommandExecutor& executor) override { _fn(context, executor); }

private:
    std::function<void(EditContext&, CommandExecutor&)> _fn;
};

template <typename Request>
EditRequestHandler handlerFor(std::function<void(const Request&, EditContext&, CommandExecutor&)> run)
{
    return [run](const EditRequest& request) -> std::unique_ptr<EditCommand> {
        const auto* r = dynamic_cast<const Request*>(&request);
        if (!r)
            return nullptr;
        Request copy = *r;
        return std::make_unique<FunctionCommand>(
            [run, copy](EditContext& c, CommandExecutor& e) { run(copy, c, e); });
    };
}

void setSelection(EditContext& c, CommandExecutor& e, const std::optional<DocumentSelection>& selection,
                  SelectionReason reason)
{
    const auto old = c.composer.selection();
    if (old == selection)
        return;
    c.composer.setSelectionWithReason(selection, reason);
    e.logChanges({SelectionChangeEvent{old, selection, reason}});
}

int textOffsetIn(const DocumentPosition& p, const TextNode& node)
{
    return std::get<TextNodePosition>(node.clampPosition(p.nodePosition)).offset;
}

// Applies fn(textNode, start, endExclusive) to every text node the range touches.
void forEachTextRange(EditContext& c, const DocumentRange& range,
                      const std::function<void(const TextNode&, int, int)>& fn)
{
    const auto nodes = c.document.getNodesInside(range.start, range.end);
    for (size_t i = 0; i < nodes.size(); ++i) {
        const auto* t = dynamic_cast<const TextNode*>(nodes[i].get());
        if (!t)
            continue;
        const int start = nodes[i]->id() == range.start.nodeId ? textOffsetIn(range.start, *t) : 0;
        const int end = nodes[i]->id() == range.end.nodeId ? textOffsetIn(range.end, *t) : t->text().length();
        if (start < end)
            fn(*t, start, end);
    }
}

void deleteContent(const DocumentRange& requested, EditContext& c, CommandExecutor& e)
{
    auto& doc = c.document;
    const int ia = doc.indexOf(requested.start.nodeId);
    const int ib = doc.indexOf(requested.end.nodeId);
    if (ia < 0 || ib < 0)
        return;
    // Put the range in document order whatever the caller passed.
    const bool swapped = ia > ib
        || (ia == ib && compareNodePositions(requested.start.nodePosition, requested.end.nodePosition) > 0);
    const DocumentRange range = swapped ? DocumentRange{requested.end, requested.start} : requested;
    const NodePtr first = doc.nodeById(range.start.nodeId);
    const NodePtr last = doc.nodeById(range.end.nodeId);
    const auto* firstText = dynamic_cast<const TextNode*>(first.get());
    const auto* lastText = dynamic_cast<const TextNode*>(last.get());

    if (first == last) {
        if (firstText) {
            // The caret lands where the deletion really starts (off a surrogate pair).
            const int a = snapToCodePoint(firstText->text().toPlainText(), textOffsetIn(range.start, *firstText), false);
            const int b = textOffsetIn(range.end, *firstText);
            doc.deleteText(first->id(), a, b);
            setSelection(c, e, DocumentSelection::collapsed(DocumentPosition::text(first->id(), a)),
                         SelectionReason::userInteraction);
        } else if (compareNodePositions(first->clampPosition(range.start.nodePosition),
                                        first->clampPosition(range.end.nodePosition)) < 0) {
            // The whole atomic node is selected: an empty paragraph takes its place.
            const QString id = c.editor.newNodeId();
            doc.replaceNode(first->id(), std::make_shared<ParagraphNode>(id, AttributedText()));
            setSelection(c, e, DocumentSelection::collapsed(DocumentPosition::text(id, 0)),
                         SelectionReason::userInteraction);
        }
        return;
    }

    // Nodes strictly between go first.
    std::vector<QString> middle;
    for (int i = std::min(ia, ib) + 1; i < std::max(ia, ib); ++i)
        middle.push_back(doc.nodeAt(i)->id());
    for (const auto& id : middle)
        doc.deleteNode(id);

    bool firstKept = true;
    if (firstText) {
        doc.deleteText(first->id(), textOffsetIn(range.start, *firstText), firstText->text().length());
    } else if (std::get<UpstreamDownstreamNodePosition>(first->clampPosition(range.start.nodePosition)).isUpstream()) {
        firstKept = false;
    }
    bool lastKept = true;
    if (lastText) {
        doc.deleteText(last->id(), 0, textOffsetIn(range.end, *lastText));
    } else if (std::get<UpstreamDownstreamNodePosition>(last->clampPosition(range.end.nodePosition)).isDownstream()) {
        lastKept = false;
    }
    if (!lastKept)
        doc.deleteNode(last->id());

    std::optional<DocumentPosition> caret;
    if (firstKept && firstText && lastKept && lastText) {
        // Join the rest of the last node onto the first.
        const auto head = doc.nodeAs<TextNode>(first->id());
        const auto tail = doc.nodeAs<TextNode>(last->id());
        const int joinAt = head->text().length();
        doc.insertAttributedText(first->id(), joinAt, tail->text());
        doc.deleteNode(last->id());
        caret = DocumentPosition::text(first->id(), joinAt);
    } else if (firstKept && !firstText && lastKept && lastText) {
        caret = DocumentPosition::text(last->id(), 0);
    } else if (firstKept) {
        caret = firstText ? DocumentPosition::text(first->id(), doc.nodeAs<TextNode>(first->id())->text().length())
                          : DocumentPosition::downstream(first->id());
    }
    if (!firstKept) {
        if (lastKept) {
            caret = DocumentPosition{last->id(), doc.nodeById(last->id())->beginningPosition()};
            doc.deleteNode(first->id());
        } else {
            const QString id = c.editor.newNodeId();
            doc.replaceNode(first->id(), std::make_shared<ParagraphNode>(id, AttributedText()));
            caret = DocumentPosition::text(id, 0);
        }
    }
    if (caret)
        setSelection(c, e, DocumentSelection::collapsed(*caret), SelectionReason::userInteraction);
}

NodePtr splitTail(const TextNode& node, const QString& newId, const AttributedText& tail)
{
    if (const auto* p = dynamic_cast<const ParagraphNode*>(&node))
        return std::make_shared<ParagraphNode>(newId, tail, p->metadata(), p->indent());
    if (const auto* l = dynamic_cast<const ListItemNode*>(&node))
        return std::make_shared<ListItemNode>(newId, l->type(), tail, l->indent(), l->metadata());
    if (const auto* t = dynamic_cast<const TaskNode*>(&node))
        return std::make_shared<TaskNode>(newId, tail, false, t->indent(), t->metadata());
    return nullptr;
}

} // namespace

std::vector<EditRequestHandler> Editor::defaultRequestHandlers()
{
    std::vector<EditRequestHandler> h;
    h.push_back(handlerFor<InsertNodeAtIndexRequest>([](const auto& r, EditContext& c, CommandExecutor&) {
        c.document.insertNodeAt(r.index, r.node);
    }));
    h.push_back(handlerFor<InsertNodeAfterNodeRequest>([](const auto& r, EditContext& c, CommandExecutor&) {
        c.document.insertNodeAfter(r.existingNodeId, r.newNode);
    }));
    h.push_back(handlerFor<InsertNodeBeforeNodeRequest>([](const auto& r, EditContext& c, CommandExecutor&) {
        c.document.insertNodeBefore(r.existingNodeId, r.newNode);
    }));
    h.push_back(handlerFor<ReplaceNodeRequest>([](const auto& r, EditContext& c, CommandExecutor&) {
        c.document.replaceNode(r.existingNodeId, r.newNode);
    }));
    h.push_back(handlerFor<DeleteNodeRequest>([](const auto& r, EditContext& c, CommandExecutor&) {
        c.document.deleteNode(r.nodeId);
    }));
    h.push_back(handlerFor<MoveNodeRequest>([](const auto& r, EditContext& c, CommandExecutor&) {
        c.document.moveNode(r.nodeId, r.newIndex);
    }));
    h.push_back(handlerFor<ChangeSelectionRequest>([](const auto& r, EditContext& c, CommandExecutor& e) {
        setSelection(c, e, r.newSelection, r.reason);
    }));
    h.push_back(handlerFor<ClearSelectionRequest>([](const auto&, EditContext& c, CommandExecutor& e) {
        setSelection(c, e, std::nullopt, SelectionReason::userInteraction);
    }));
    h.push_back(handlerFor<ChangeComposingRegionRequest>([](const auto& r, EditContext& c, CommandExecutor& e) {
        const auto old = c.composer.composingRegion();
        if (old == r.region)
            return;
        c.composer.setComposingRegion(r.region);
        e.logChanges({ComposingRegionChangeEvent{old, r.region}});
    }));
    h.push_back(handlerFor<ClearComposingRegionRequest>([](const auto&, EditContext& c, CommandExecutor& e) {
        const auto old = c.composer.composingRegion();
        if (!old)
            return;
        c.composer.setComposingRegion(std::nullopt);
        e.logChanges({ComposingRegionChangeEvent{old, std::nullopt}});
    }));
    h.push_back(handlerFor<InsertTextRequest>([](const auto& r, EditContext& c, CommandExecutor&) {
        c.document.insertText(r.position.nodeId, r.position.textOffset(), r.text, r.attributions);
    }));
    h.push_back(handlerFor<InsertAttributedTextRequest>([](const auto& r, EditContext& c, CommandExecutor&) {
        c.document.insertAttributedText(r.position.nodeId, r.position.textOffset(), r.text);
    }));
    h.push_back(handlerFor<DeleteContentRequest>([](const auto& r, EditContext& c, CommandExecutor& e) {
        deleteContent(r.documentRange, c, e);
    }));
    h.push_back(handlerFor<AddTextAttributionsRequest>([](const auto& r, EditContext& c, CommandExecutor&) {
        forEachTextRange(c, r.documentRange, [&](const TextNode& t, int s, int end) {
            for (const auto& a : r.attributions)
                c.document.addAttribution(t.id(), a, s, end - 1, r.overwrite);
        });
    }));
    h.push_back(handlerFor<RemoveTextAttributionsRequest>([](const auto& r, EditContext& c, CommandExecutor&) {
        forEachTextRange(c, r.documentRange, [&](const TextNode& t, int s, int end) {
            for (const auto& a : r.attributions)
                c.document.removeAttribution(t.id(), a, s, end - 1);
        });
    }));
    h.push_back(handlerFor<ToggleTextAttributionsRequest>([](const auto& r, EditContext& c, CommandExecutor&) {
        for (const auto& a : r.attributions) {
            bool everywhere = true;
            forEachTextRange(c, r.documentRange, [&](const TextNode& t, int s, int end) {
                everywhere = everywhere && t.text().spans().hasAttributionThroughout(a, s, end - 1);
            });
            forEachTextRange(c, r.documentRange, [&](const TextNode& t, int s, int end) {
                if (everywhere)
                    c.document.removeAttribution(t.id(), a, s, end - 1);
                else
                    c.document.addAttribution(t.id(), a, s, end - 1);
            });
        }
    }));
    h.push_back(handlerFor<SplitParagraphRequest>([](const auto& r, EditContext& c, CommandExecutor& e) {
        auto node = c.document.nodeAs<TextNode>(r.nodeId);
        if (!node || r.newNodeId.isEmpty() || c.document.contains(r.newNodeId))
            return;
        const QString& plain = node->text().toPlainText();
        const int at = snapToCodePoint(plain, std::clamp(r.splitOffset, 0, int(plain.size())), true);
        NodePtr tailNode = splitTail(*node, r.newNodeId, node->text().copyText(at));
        if (!tailNode)
            return;
        c.document.deleteText(r.nodeId, at, node->text().length());
        c.document.insertNodeAfter(r.nodeId, tailNode);
        setSelection(c, e, DocumentSelection::collapsed(DocumentPosition::text(r.newNodeId, 0)),
                     SelectionReason::userInteraction);
    }));
    h.push_back(handlerFor<ChangeParagraphAlignmentRequest>([](const auto& r, EditContext& c, CommandExecutor&) {
        auto node = c.document.nodeAs<ParagraphNode>(r.nodeId);
        if (!node)
            return;
        NodeMetadata m = node->metadata();
        if (r.alignment == QLatin1String("center") || r.alignment == QLatin1String("right")
            || r.alignment == QLatin1String("justify"))
            m.set(node_keys::textAlign, r.alignment);
        else
            m.remove(node_keys::textAlign);
        if (m != node->metadata())
            c.document.replaceNode(r.nodeId, node->withMetadata(m));
    }));
    h.push_back(handlerFor<ChangeTaskCompletionRequest>([](const auto& r, EditContext& c, CommandExecutor&) {
        auto node = c.document.nodeAs<TaskNode>(r.nodeId);
        if (node && node->isComplete() != r.isComplete)
            c.document.replaceNode(r.nodeId, node->withComplete(r.isComplete));
    }));
    return h;
}

} // namespace zn
