// Copying the format at the caret and painting it onto the next selection.
#include "core/editor/ops/ops_internal.h"
#include "core/editor/text_style_attributions.h"

#include "utils/log_categories.h"

namespace zn {

using namespace ops;

namespace {

bool paintableAt(const Attribution& a)
{
    if (typeid(a) == typeid(NamedAttribution))
        return isInlineStyleId(a.id());
    return dynamic_cast<const KxHighlightAttribution*>(&a) || dynamic_cast<const KxTextColorAttribution*>(&a)
        || dynamic_cast<const KxFontSizeAttribution*>(&a);
}

bool removedBeforePainting(const Attribution& a)
{
    return paintableAt(a);
}

} // namespace

std::pair<std::optional<BlockFormat>, AttributionSet> EditingOps::formatAtCursor() const
{
    auto& self = *const_cast<EditingOps*>(this);
    const auto& sel = self.composer().selection();
    if (!sel)
        return {};
    const NodePtr node = self.document().nodeById(sel->extent.nodeId);
    if (!node)
        return {};
    BlockFormat block;
    if (const auto t = as<TaskNode>(node)) {
        block.type = QStringLiteral("task");
        block.indent = t->indent();
    } else if (const auto p = as<ParagraphNode>(node)) {
        block.headingLevel = headingLevelOf(*p);
    } else if (const auto l = as<ListItemNode>(node)) {
        block.type = QStringLiteral("listItem");
        block.listType = l->type() == ListItemType::ordered ? QStringLiteral("ordered") : QStringLiteral("unordered");
        block.indent = l->indent();
    } else {
        return {};
    }
    const auto text = as<TextNode>(node);
    const auto* pos = asTextPosition(sel->extent.nodePosition);
    if (!pos || text->text().isEmpty())
        return {block, {}};
    const int n = text->text().length();
    const int o = std::clamp(pos->offset, 0, n);
    int d = o;
    if (!sel->isCollapsed())
        if (const auto* b = asTextPosition(sel->base.nodePosition); b && sel->base.nodeId == sel->extent.nodeId && b->offset < o)
            d = std::max(o - 1, 0);
    if (d >= n && d > 0)
        d = n - 1;
    AttributionSet attrs;
    for (const auto& a : text->text().getAllAttributionsAt(d))
        if (paintableAt(*a))
            attrs.insert(a);
    return {block, attrs};
}

bool EditingOps::toggleFormatPainter(bool lockRequested)
{
    if (_painter.armed()) {
        if (!lockRequested || _painter.locked()) {
            _painter.disarm();
            return false;
        }
        _painter.armLocked(_painter.block(), _painter.copiedAttributions());
        return true;
    }
    const auto [block, attrs] = formatAtCursor();
    if (lockRequested)
        _painter.armLocked(block, attrs);
    else
        _painter.arm(block, attrs);
    formatPainterArmSelection = composer().selection();
    qCDebug(lcEditor) << "[FormatPainter] Armed" << (_painter.locked() ? "(LOCKED)" : "") << _painter.toString();
    return true;
}

void EditingOps::applyPainterOnPointerUp(const std::optional<DocumentSelection>& selection)
{
    if (!_painter.armed() || !selection || selection->isCollapsed() || selection == formatPainterArmSelection)
        return;
    const SelectionSpan span = nodesInSelection(*selection);
    if (span.nodes.empty())
        return;
    const AttributionSet copied = _painter.copiedAttributions();
    const auto block = _painter.block();
    mdDirty = true;
    pushSnapshot(QStringLiteral("formatPainterApply"), false);
    auto paintRange = [&copied](AttributedText& text, int s, int e) {
        text.removeAttributionsWhere(removedBeforePainting, s, e);
        for (const auto& a : copied)
            addWithoutOverwriting(text, a, s, e);
    };
    if (span.nodes.size() > 1) {
        std::vector<EditRequestPtr> batch;
        for (const auto& n : span.nodes) {
            const auto t = as<TextNode>(n);
            if (!t || !isEditableTextNode(*n) || t->text().isEmpty())
                continue;
            const auto r = textRangeForNodeInSelection(*t, span);
            if (!r)
                continue;
            const int len = t->text().length();
            const int s = std::clamp(r->first, 0, len - 1);
            const int e = std::clamp(r->second - 1, 0, len - 1);
            if (e < s)
                continue;
            AttributedText text = t->text();
            paintRange(text, s, e);
            batch.push_back(replace(n->id(), rebuildTextNode(t->withText(text))));
        }
        if (!batch.empty())
            _editor.execute(batch);
        _painter.onApplied();
        rebuild();
        return;
    }
    const NodePtr node = span.nodes.front();
    if (!isEditableTextNode(*node))
        return;
    const QString id = node->id();
    if (block) {
        AttributedText text = cloneAttributedTextWithAllAttributions(as<TextNode>(node)->text());
        NodePtr converted;
        if (block->type == u"task") {
            converted = makeTask(id, text, false, block->indent);
        } else if (block->type == u"listItem") {
            converted = makeListItem(id, block->listType == QStringLiteral("ordered") ? ListItemType::ordered : ListItemType::unordered,
                                     text, block->indent);
        } else {
            removeAllHeadingBodyAttributions(text);
            NodeMetadata meta;
            if (block->headingLevel) {
                if (!text.isEmpty())
                    addWithoutOverwriting(text, headingBodyAttrForLevel(*block->headingLevel), 0, text.length() - 1);
                meta.set(node_keys::kxHeadingLevel, *block->headingLevel);
            }
            converted = makeParagraph(id, text, meta);
        }
        _editor.execute(replace(id, converted));
    }
    const auto t = document().nodeAs<TextNode>(id);
    if (t) {
        if (const auto r = textRangeForNodeInSelection(*t, span)) {
            AttributedText text = t->text();
            paintRange(text, r->first, r->second - 1);
            _editor.execute(replace(id, rebuildTextNode(t->withText(text))));
        }
    }
    _painter.onApplied();
    rebuild();
}

} // namespace zn
