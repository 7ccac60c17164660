// Bold, italics, underline, strikethrough, inline code, super- and subscript, colours.
#include "core/editor/ops/ops_internal.h"
#include "core/editor/text_style_attributions.h"

namespace zn {

using namespace ops;

namespace {

bool sameKind(const Attribution& a, const Attribution& b) { return typeid(a) == typeid(b); }

// Inclusive character range of a node's span range, clamped; none when empty.
std::optional<std::pair<int, int>> inclusive(const TextNode& node, const SelectionSpan& span)
{
    const auto r = EditingOps::textRangeForNodeInSelection(node, span);
    if (!r)
        return std::nullopt;
    const int len = node.text().length();
    const int s = std::clamp(r->first, 0, len - 1);
    const int e = std::clamp(r->second - 1, 0, len - 1);
    if (e < s)
        return std::nullopt;
    return std::make_pair(s, e);
}

// The text nodes of a selection, each with the inclusive character range selected in it.
struct TextTarget {
    std::shared_ptr<const TextNode> node;
    int s, e;
};

std::vector<TextTarget> textTargets(const SelectionSpan& span)
{
    std::vector<TextTarget> targets;
    for (const auto& n : span.nodes)
        if (const auto t = as<TextNode>(n))
            if (const auto r = inclusive(*t, span))
                targets.push_back({t, r->first, r->second});
    return targets;
}

enum class Filter { inlineToggle, colorToggle, superSub };

bool keptInComposer(const Attribution& a, Filter f)
{
    if (isLinkAttr(a))
        return true;
    const bool named = typeid(a) == typeid(NamedAttribution);
    const QString id = a.id();
    if (named && (id == u"bold" || id == u"italics" || id == u"underline" || id == u"strikethrough"
                  || id == u"math_inline"))
        return true;
    if (named && id == u"inline_code")
        return f != Filter::superSub;
    if (named && (id == u"superscript" || id == u"subscript"))
        return f == Filter::superSub;
    if (dynamic_cast<const KxFontSizeAttribution*>(&a) || dynamic_cast<const KxTextColorAttribution*>(&a)
        || dynamic_cast<const KxHighlightAttribution*>(&a))
        return f == Filter::colorToggle;
    return false;
}

// The caret's node and the attributions of the character before it (the first one at 0).
struct CaretBasis {
    NodePtr node;
    AttributionSet basis;
};

std::optional<CaretBasis> caretBasis(EditingOps& ops)
{
    const auto caret = textCaret(ops.composer());
    if (!caret)
        return std::nullopt;
    const NodePtr node = ops.document().nodeById(caret->nodeId);
    const auto text = as<TextNode>(node);
    if (!text || !isEditableTextNode(*node))
        return std::nullopt;
    const int len = text->text().length();
    const int o = std::clamp(caret->offset, 0, len);
    CaretBasis out{node, {}};
    if (len > 0)
        out.basis = text->text().getAllAttributionsAt(o > 0 ? o - 1 : 0);
    return out;
}

void setPreferences(DocumentComposer& composer, const AttributionSet& set, Filter f)
{
    auto& prefs = composer.preferences();
    prefs.clearStyles();
    for (const auto& a : set)
        if (a && keptInComposer(*a, f))
            prefs.addStyle(a);
}

} // namespace

SelectionSpan EditingOps::nodesInSelection(const DocumentSelection& selection) const
{
    auto& doc = const_cast<EditingOps*>(this)->document();
    SelectionSpan span;
    const int bi = doc.indexOf(selection.base.nodeId);
    const int ei = doc.indexOf(selection.extent.nodeId);
    if (bi < 0 || ei < 0)
        return span;
    for (int i = std::min(bi, ei); i <= std::max(bi, ei); ++i)
        span.nodes.push_back(doc.nodeAt(i));
    const bool backwards = ei < bi || (ei == bi && compareNodePositions(selection.extent.nodePosition, selection.base.nodePosition) < 0);
    span.start = backwards ? selection.extent : selection.base;
    span.end = backwards ? selection.base : selection.extent;
    return span;
}

std::optional<std::pair<int, int>> EditingOps::textRangeForNodeInSelection(const TextNode& node, const SelectionSpan& span)
{
    const int len = node.text().length();
    if (len == 0 || span.nodes.empty())
        return std::nullopt;
    const bool first = span.nodes.front()->id() == node.id();
    const bool last = span.nodes.back()->id() == node.id();
    auto offsetOr = [](const DocumentPosition& p, int fallback) {
        const auto* t = asTextPosition(p.nodePosition);
        return t ? t->offset : fallback;
    };
    int s = 0;
    int e = len;
    if (first && last) {
        const int a = offsetOr(span.start, 0);
        const int b = offsetOr(span.end, len);
        s = std::min(a, b);
        e = std::max(a, b);
    } else if (first) {
        s = offsetOr(span.start, 0);
        if (s >= len)
            return std::nullopt;
    } else if (last) {
        e = offsetOr(span.end, len);
        if (e < 1)
            return std::nullopt;
    }
    s = std::clamp(s, 0, len);
    e = std::clamp(e, 0, len);
    if (s >= e)
        return std::nullopt;
    return std::make_pair(s, e);
}

NodePtr EditingOps::rebuildTextNode(const NodePtr& node)
{
    if (const auto p = as<ParagraphNode>(node))
        return makeParagraph(p->id(), p->text(), p->metadata());
    if (const auto l = as<ListItemNode>(node))
        return makeListItem(l->id(), l->type(), l->text(), l->indent());
    if (const auto t = as<TaskNode>(node))
        return makeTask(t->id(), t->text(), t->isComplete(), t->indent());
    return node;
}

void EditingOps::toggleInlineAttribution(const AttributionPtr& attribution)
{
    const auto& sel = composer().selection();
    if (!sel)
        return;
    if (sel->isCollapsed()) {
        auto basis = caretBasis(*this);
        if (!basis)
            return;
        AttributionSet set = basis->basis;
        if (!set.remove(attribution))
            set.insert(attribution);
        setPreferences(composer(), set, Filter::inlineToggle);
        _editor.execute(replace(basis->node->id(), rebuildTextNode(basis->node)));
        syncFormattingToController();
        return;
    }
    const SelectionSpan span = nodesInSelection(*sel);
    if (span.nodes.empty())
        return;
    const std::vector<TextTarget> targets = textTargets(span);
    bool allApplied = true;
    for (const auto& t : targets)
        if (!t.node->text().spans().hasAttributionThroughout(attribution, t.s, t.e))
            allApplied = false;
    mdDirty = true;
    pushSnapshot(QStringLiteral("formatting"), false);
    std::vector<EditRequestPtr> batch;
    for (const auto& t : targets) {
        AttributedText text = t.node->text();
        if (allApplied)
            text.removeAttribution(attribution, t.s, t.e);
        else
            addWithoutOverwriting(text, attribution, t.s, t.e);
        batch.push_back(replace(t.node->id(), rebuildTextNode(t.node->withText(text))));
    }
    if (!batch.empty() && _editor.execute(batch))
        lastFormatEditAt = QDateTime::currentDateTime();
    syncFormattingToController();
}

void EditingOps::toggleColorAttribution(const AttributionPtr& attribution)
{
    const auto& sel = composer().selection();
    if (!sel || !attribution)
        return;
    if (sel->isCollapsed()) {
        auto basis = caretBasis(*this);
        if (!basis)
            return;
        const bool had = basis->basis.contains(attribution);
        AttributionSet set;
        for (const auto& a : basis->basis)
            if (!sameKind(*a, *attribution))
                set.insert(a);
        if (!had)
            set.insert(attribution);
        setPreferences(composer(), set, Filter::colorToggle);
        return;
    }
    const SelectionSpan span = nodesInSelection(*sel);
    const std::vector<TextTarget> targets = textTargets(span);
    if (targets.empty())
        return;
    bool allApplied = true;
    for (const auto& t : targets)
        if (!t.node->text().spans().hasAttributionThroughout(attribution, t.s, t.e))
            allApplied = false;
    mdDirty = true;
    pushSnapshot(QStringLiteral("formatting"), false);
    std::vector<EditRequestPtr> batch;
    const auto* kind = attribution.get();
    for (const auto& t : targets) {
        AttributedText text = t.node->text();
        text.removeAttributionsWhere([kind](const Attribution& a) { return sameKind(a, *kind); }, t.s, t.e);
        if (!allApplied)
            addWithoutOverwriting(text, attribution, t.s, t.e);
        batch.push_back(replace(t.node->id(), rebuildTextNode(t.node->withText(text))));
    }
    if (_editor.execute(batch))
        lastFormatEditAt = QDateTime::currentDateTime();
}

void EditingOps::toggleSuperSubscript(bool superscript)
{
    const auto& sel = composer().selection();
    if (!sel)
        return;
    const auto target = NamedAttribution::get(superscript ? QStringLiteral("superscript") : QStringLiteral("subscript"));
    const auto opposite = NamedAttribution::get(superscript ? QStringLiteral("subscript") : QStringLiteral("superscript"));
    if (sel->isCollapsed()) {
        auto basis = caretBasis(*this);
        if (!basis)
            return;
        AttributionSet set = basis->basis;
        if (!set.remove(target)) {
            set.remove(opposite);
            set.insert(target);
        }
        setPreferences(composer(), set, Filter::superSub);
        _editor.execute(replace(basis->node->id(), rebuildTextNode(basis->node)));
        return;
    }
    const SelectionSpan span = nodesInSelection(*sel);
    if (span.nodes.empty())
        return;
    const std::vector<TextTarget> targets = textTargets(span);
    bool allTarget = true;
    bool anyOpposite = false;
    for (const auto& t : targets) {
        allTarget = allTarget && t.node->text().spans().hasAttributionThroughout(target, t.s, t.e);
        anyOpposite = anyOpposite || t.node->text().spans().hasAttributionsWithin(AttributionSet{opposite}, t.s, t.e);
    }
    mdDirty = true;
    pushSnapshot(QStringLiteral("formatting"), false);
    std::vector<EditRequestPtr> batch;
    for (const auto& t : targets) {
        AttributedText text = t.node->text();
        if (allTarget) {
            text.removeAttribution(target, t.s, t.e);
        } else {
            if (anyOpposite)
                text.removeAttribution(opposite, t.s, t.e);
            addWithoutOverwriting(text, target, t.s, t.e);
        }
        batch.push_back(replace(t.node->id(), rebuildTextNode(t.node->withText(text))));
    }
    if (!batch.empty() && _editor.execute(batch))
        lastFormatEditAt = QDateTime::currentDateTime();
}

namespace {
void pushRecentColor(QStringList& list, const QString& hex)
{
    list.removeAll(hex);
    list.prepend(hex);
    while (list.size() > 3)
        list.removeLast();
}
} // namespace

void EditingOps::toggleTextColorLastUsed()
{
    const QString hex = lastTextColorHex.value_or(QStringLiteral("F44336"));
    lastTextColorHex = hex;
    pushRecentColor(recentTextColors, hex);
    toggleColorAttribution(std::make_shared<KxTextColorAttribution>(hex));
}

void EditingOps::toggleHighlightLastUsed()
{
    const QString hex = lastHighlightHex.value_or(QStringLiteral("FFEB3B"));
    lastHighlightHex = hex;
    pushRecentColor(recentHighlightColors, hex);
    toggleColorAttribution(std::make_shared<KxHighlightAttribution>(hex));
}

} // namespace zn
