// Tasks, lists, quotes, headings, alignment and list start numbers of the selected blocks.
#include "core/editor/ops/ops_internal.h"

namespace zn {

using namespace ops;

namespace {

AttributedText strippedCopy(const AttributedText& text)
{
    AttributedText copy = text;
    removeAllHeadingBodyAttributions(copy);
    return copy;
}

NodeMetadata defaultParagraphMetadata() { return {}; }

} // namespace

std::optional<DocumentSelection> EditingOps::restoreSelectionIfNeeded()
{
    if (const auto& sel = composer().selection())
        return sel;
    if (!_host.rememberedSelection)
        return std::nullopt;
    const auto remembered = _host.rememberedSelection();
    if (remembered)
        composer().setSelectionWithReason(remembered);
    return remembered;
}

std::pair<int, int> EditingOps::selectionNodeRange(const DocumentSelection& selection) const
{
    auto& doc = const_cast<EditingOps*>(this)->document();
    const int bi = doc.indexOf(selection.base.nodeId);
    const int ei = doc.indexOf(selection.extent.nodeId);
    if (bi < 0 || ei < 0)
        return {-1, -1};
    const int first = std::min(bi, ei);
    int last = std::max(bi, ei);
    if (first < last) {
        const DocumentPosition& atLast = (ei == last) ? selection.extent : selection.base;
        if (const auto* t = asTextPosition(atLast.nodePosition); t && t->offset == 0)
            --last;
    }
    return {first, last};
}

std::vector<NodePtr> EditingOps::convertibleNodesInSelection()
{
    const auto sel = restoreSelectionIfNeeded();
    if (!sel)
        return {};
    const auto [first, last] = selectionNodeRange(*sel);
    if (first < 0)
        return {};
    std::vector<NodePtr> out;
    for (int i = first; i <= last; ++i) {
        const NodePtr& n = document().nodeAt(i);
        if (isEditableTextNode(*n))
            out.push_back(n);
    }
    return out;
}

void EditingOps::toggleTaskNode()
{
    const auto nodes = convertibleNodesInSelection();
    if (nodes.empty())
        return;
    if (nodes.size() == 1)
        if (const auto task = as<TaskNode>(nodes.front())) {
            _editor.execute(replace(task->id(), task->withComplete(!task->isComplete())));
            return;
        }
    const bool allTasks = std::all_of(nodes.begin(), nodes.end(), [](const NodePtr& n) { return as<TaskNode>(n) != nullptr; });
    std::vector<EditRequestPtr> batch;
    for (const auto& n : nodes) {
        const auto text = as<TextNode>(n);
        if (allTasks) {
            document().registries().setTaskReminder(n->id(), std::nullopt);
            batch.push_back(replace(n->id(), makeParagraph(n->id(), text->text(), defaultParagraphMetadata())));
        } else if (const auto p = as<ParagraphNode>(n)) {
            batch.push_back(replace(n->id(), makeTask(n->id(), strippedCopy(p->text()), false, 0)));
        } else if (const auto l = as<ListItemNode>(n)) {
            batch.push_back(replace(n->id(), makeTask(n->id(), l->text(), false, l->indent())));
        }
    }
    if (!batch.empty())
        _editor.execute(batch);
}

void EditingOps::toggleListNode(ListItemType type)
{
    const auto nodes = convertibleNodesInSelection();
    if (nodes.empty())
        return;
    const bool allOwn = std::all_of(nodes.begin(), nodes.end(), [type](const NodePtr& n) {
        const auto l = as<ListItemNode>(n);
        return l && l->type() == type;
    });
    std::vector<EditRequestPtr> batch;
    for (const auto& n : nodes) {
        if (allOwn) {
            batch.push_back(replace(n->id(), makeParagraph(n->id(), as<TextNode>(n)->text(), defaultParagraphMetadata())));
        } else if (const auto t = as<TaskNode>(n)) {
            document().registries().setTaskReminder(n->id(), std::nullopt);
            batch.push_back(replace(n->id(), makeListItem(n->id(), type, t->text(), t->indent())));
        } else if (const auto l = as<ListItemNode>(n)) {
            if (l->type() != type)
                batch.push_back(replace(n->id(), makeListItem(n->id(), type, l->text(), l->indent())));
        } else if (const auto p = as<ParagraphNode>(n)) {
            batch.push_back(replace(n->id(), makeListItem(n->id(), type, strippedCopy(p->text()), 0)));
        }
    }
    if (!batch.empty())
        _editor.execute(batch);
}

void EditingOps::toggleBlockquoteNode()
{
    const auto sel = composer().selection();
    if (!sel)
        return;
    const int bi = document().indexOf(sel->base.nodeId);
    const int ei = document().indexOf(sel->extent.nodeId);
    if (bi < 0 || ei < 0)
        return;
    std::vector<QString> candidates;
    bool anyConverted = false;
    std::vector<EditRequestPtr> conversions;
    for (int i = std::min(bi, ei); i <= std::max(bi, ei); ++i) {
        const NodePtr& n = document().nodeAt(i);
        if (as<ParagraphNode>(n)) {
            candidates.push_back(n->id());
        } else if (as<ListItemNode>(n) || as<TaskNode>(n)) {
            if (as<TaskNode>(n))
                document().registries().setTaskReminder(n->id(), std::nullopt);
            conversions.push_back(replace(n->id(), makeParagraph(n->id(), strippedCopy(as<TextNode>(n)->text()))));
            candidates.push_back(n->id());
            anyConverted = true;
        }
    }
    if (candidates.empty())
        return;
    if (!conversions.empty())
        _editor.execute(conversions);
    bool allQuoted = !anyConverted;
    for (const auto& id : candidates) {
        const auto p = document().nodeAs<ParagraphNode>(id);
        allQuoted = allQuoted && p && isParagraphQuote(*p);
    }
    std::vector<EditRequestPtr> batch;
    for (const auto& id : candidates) {
        const auto p = document().nodeAs<ParagraphNode>(id);
        if (!p)
            continue;
        NodeMetadata meta = p->metadata();
        AttributedText text = p->text();
        if (!allQuoted) {
            meta.remove(node_keys::kxHeadingLevel);
            removeAllHeadingBodyAttributions(text);
            meta.setAttribution(node_keys::blockType, NamedAttribution::get(QStringLiteral("blockquote")));
        } else {
            meta.remove(node_keys::blockType);
        }
        batch.push_back(replace(id, makeParagraph(id, text, meta)));
    }
    _editor.execute(batch);
}

void EditingOps::safeHeading(int level)
{
    const auto nodes = convertibleNodesInSelection();
    if (nodes.empty())
        return;
    std::vector<EditRequestPtr> conversions;
    for (const auto& n : nodes) {
        if (as<ParagraphNode>(n))
            continue;
        if (as<TaskNode>(n))
            document().registries().setTaskReminder(n->id(), std::nullopt);
        conversions.push_back(replace(n->id(), makeParagraph(n->id(), strippedCopy(as<TextNode>(n)->text()))));
    }
    if (!conversions.empty())
        _editor.execute(conversions);
    for (const auto& n : nodes)
        setHeadingLevel(level, n->id());
}

void EditingOps::setHeadingLevel(int level, const QString& paragraphId)
{
    const auto p = document().nodeAs<ParagraphNode>(paragraphId);
    if (!p)
        return;
    AttributedText text = p->text();
    removeAllHeadingBodyAttributions(text);
    NodeMetadata meta = metadataWithout(p->metadata(), {node_keys::blockType, node_keys::kxHeadingLevel});
    const int l = std::clamp(level, 0, 6);
    if (l == 0) {
        _editor.execute(replace(paragraphId, makeParagraph(paragraphId, text, meta)));
        rebuild();
        emitDraftNow(QStringLiteral("setHeadingLevel(0)"));
        return;
    }
    meta.set(node_keys::kxHeadingLevel, l);
    if (!text.isEmpty())
        addWithoutOverwriting(text, headingBodyAttrForLevel(l), 0, text.length() - 1);
    _editor.execute(replace(paragraphId, makeParagraph(paragraphId, text, meta)));
    rebuild();
}

void EditingOps::setBlockAlign(const QString& value)
{
    const auto sel = composer().selection();
    auto toTitle = [this, &value] {
        if (_host.setTitleAlign)
            _host.setTitleAlign(value);
    };
    if (!sel) {
        toTitle();
        return;
    }
    const bool baseInHeader = sel->base.nodeId == kVirtualHeaderId;
    const bool extentInHeader = sel->extent.nodeId == kVirtualHeaderId;
    if (baseInHeader || extentInHeader)
        toTitle();
    if (baseInHeader && extentInHeader)
        return;
    const int bi = document().indexOf(sel->base.nodeId);
    const int ei = document().indexOf(sel->extent.nodeId);
    if (bi < 0 || ei < 0)
        return;
    const QString mapped = (value == u"center" || value == u"right" || value == u"justify") ? value : QStringLiteral("left");
    std::vector<EditRequestPtr> batch;
    for (int i = std::min(bi, ei); i <= std::max(bi, ei); ++i)
        if (as<ParagraphNode>(document().nodeAt(i)))
            batch.push_back(std::make_shared<ChangeParagraphAlignmentRequest>(document().nodeAt(i)->id(), mapped));
    if (!batch.empty())
        _editor.execute(batch);
}

void EditingOps::setListStartNumber(const QString& listItemId, std::optional<int> startNumber)
{
    if (!document().nodeAs<ListItemNode>(listItemId))
        return;
    composer().setSelectionWithReason(caretAt(listItemId, 0));
    pushSnapshot(QStringLiteral("listStartNumber"), false);
    document().registries().setListStartNumber(listItemId, startNumber);
    mdDirty = true;
    _editor.execute(selectCaret(listItemId, 0));
    rebuild();
}

} // namespace zn
