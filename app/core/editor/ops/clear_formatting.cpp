// Removing one kind of attribution, and "clear formatting".
#include "core/editor/ops/ops_internal.h"
#include "core/editor/text_style_attributions.h"
#include "l10n/s.h"

namespace zn {

using namespace ops;

namespace {

bool ofKind(const Attribution& a, AttributionKind kind)
{
    switch (kind) {
    case AttributionKind::textColor:
        return typeid(a) == typeid(KxTextColorAttribution);
    case AttributionKind::highlight:
        return typeid(a) == typeid(KxHighlightAttribution);
    case AttributionKind::fontSize:
        return typeid(a) == typeid(KxFontSizeAttribution);
    }
    return false;
}

bool clearedByClearFormatting(const Attribution& a)
{
    if (typeid(a) == typeid(NamedAttribution) && isInlineStyleId(a.id()))
        return true;
    return isLinkAttr(a) || dynamic_cast<const KxFontSizeAttribution*>(&a)
        || dynamic_cast<const KxTextColorAttribution*>(&a) || dynamic_cast<const KxHighlightAttribution*>(&a);
}

} // namespace

void EditingOps::removeAttributionOfType(AttributionKind kind)
{
    const auto& sel = composer().selection();
    if (!sel)
        return;
    auto filter = [kind](const Attribution& a) { return ofKind(a, kind); };
    if (sel->isCollapsed()) {
        const auto caret = textCaret(composer());
        if (!caret)
            return;
        const NodePtr node = document().nodeById(caret->nodeId);
        const auto text = as<TextNode>(node);
        if (!text || !isEditableTextNode(*node) || text->text().isEmpty())
            return;
        const int len = text->text().length();
        const int c = std::clamp(caret->offset, 0, len - 1);
        const auto spans = text->text().getAttributionSpansInRange(filter, 0, len - 1);
        const auto it = std::find_if(spans.begin(), spans.end(),
                                     [c](const AttributionSpan& s) { return s.covers(c) || (c >= 1 && s.covers(c - 1)); });
        if (it == spans.end())
            return;
        mdDirty = true;
        pushSnapshot(QStringLiteral("formatting"), false);
        AttributedText t = text->text();
        t.removeAttribution(it->attribution, it->start, it->end);
        _editor.execute(replace(node->id(), rebuildTextNode(text->withText(t))));
        lastFormatEditAt = QDateTime::currentDateTime();
        return;
    }
    const SelectionSpan span = nodesInSelection(*sel);
    if (span.nodes.empty())
        return;
    mdDirty = true;
    pushSnapshot(QStringLiteral("formatting"), false);
    std::vector<EditRequestPtr> batch;
    for (const auto& n : span.nodes) {
        const auto text = as<TextNode>(n);
        if (!text)
            continue;
        const auto r = textRangeForNodeInSelection(*text, span);
        if (!r)
            continue;
        const int len = text->text().length();
        const int s = std::clamp(r->first, 0, len - 1);
        const int e = std::clamp(r->second - 1, 0, len - 1);
        if (e < s)
            continue;
        const auto spans = text->text().getAttributionSpansInRange(filter, s, e);
        if (spans.empty())
            continue;
        AttributedText t = text->text();
        for (const auto& found : spans)
            t.removeAttribution(found.attribution, s, e);
        batch.push_back(replace(n->id(), rebuildTextNode(text->withText(t))));
    }
    if (!batch.empty() && _editor.execute(batch))
        lastFormatEditAt = QDateTime::currentDateTime();
}

void EditingOps::clearInlineFormatting()
{
    const auto& sel = composer().selection();
    if (!sel)
        return;
    if (sel->isCollapsed()) {
        clearInlineFormattingFromPreferences();
        if (_host.toast)
            _host.toast(S::tr(QStringLiteral("Select text to clear formatting"), QStringLiteral("请先选择要清除格式的文本")));
        return;
    }
    pushSnapshot(QStringLiteral("clearInlineFormatting"), false);
    const SelectionSpan span = nodesInSelection(*sel);
    if (span.nodes.empty())
        return;
    std::vector<EditRequestPtr> batch;
    for (const auto& n : span.nodes) {
        const auto textNode = as<TextNode>(n);
        if (!textNode)
            continue;
        AttributedText text = textNode->text();
        const auto para = as<ParagraphNode>(n);
        bool becomesPlain = false;
        if (para)
            becomesPlain = headingLevelOf(*para) || para->metadata().contains(node_keys::kxHeadingLevel)
                || isParagraphQuote(*para);
        else if (as<ListItemNode>(n) || as<TaskNode>(n))
            becomesPlain = true;
        if (!text.isEmpty())
            if (const auto r = textRangeForNodeInSelection(*textNode, span)) {
                const int len = text.length();
                const int s = std::clamp(r->first, 0, len - 1);
                const int e = std::clamp(r->second - 1, 0, len - 1);
                if (e >= s)
                    text.removeAttributionsWhere(clearedByClearFormatting, s, e);
            }
        if (!becomesPlain) {
            batch.push_back(replace(n->id(), rebuildTextNode(textNode->withText(text))));
            continue;
        }
        NodeMetadata meta;
        if (para) {
            removeAllHeadingBodyAttributions(text);
            meta = metadataWithout(para->metadata(), {node_keys::kxHeadingLevel, node_keys::blockType});
        } else if (as<TaskNode>(n)) {
            document().registries().setTaskReminder(n->id(), std::nullopt);
        }
        if (!meta.contains(node_keys::blockType))
            meta.setAttribution(node_keys::blockType, NamedAttribution::get(QStringLiteral("paragraph")));
        batch.push_back(replace(n->id(), makeParagraph(n->id(), text, meta)));
    }
    if (!batch.empty())
        _editor.execute(batch);
    clearInlineFormattingFromPreferences();
    rebuild();
}

} // namespace zn
