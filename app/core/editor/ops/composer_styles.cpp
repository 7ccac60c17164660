// The typing styles at the caret, the formatting published to the toolbars, and the
// rules that let a typed character join the link, formula or heading it was typed into.
#include "core/editor/codec/sticky_attributions.h"
#include "core/editor/ops/ops_internal.h"
#include "core/editor/text_style_attributions.h"

namespace zn {

using namespace ops;

namespace {

bool isHeadingBodyOrInline(const Attribution& a)
{
    return isHeadingBodyAttr(a) || (typeid(a) == typeid(NamedAttribution) && isInlineStyleId(a.id())) || isLinkAttr(a);
}

bool keptAtCaret(const Attribution& a)
{
    static const QStringList ids{"bold",          "italics",      "underline",      "strikethrough", "list_ul",
                                 "list_ol",       "todo_unchecked", "todo_checked"};
    if (isLinkAttr(a) || isHeadingBodyAttr(a))
        return true;
    return typeid(a) == typeid(NamedAttribution) && ids.contains(a.id());
}

} // namespace

void EditingOps::clearInlineFormattingFromPreferences()
{
    auto& prefs = composer().preferences();
    if (prefs.currentAttributions().isEmpty())
        return;
    AttributionSet kept;
    bool removed = false;
    for (const auto& a : prefs.currentAttributions()) {
        if (isHeadingBodyOrInline(*a))
            removed = true;
        else
            kept.insert(a);
    }
    if (!removed)
        return;
    prefs.clearStyles();
    for (const auto& a : kept)
        prefs.addStyle(a);
}

void EditingOps::dropHeadingBodyStylesFromComposerPreferences()
{
    auto& prefs = composer().preferences();
    AttributionSet kept;
    for (const auto& a : prefs.currentAttributions())
        if (!isHeadingBodyAttr(*a))
            kept.insert(a);
    prefs.clearStyles();
    for (const auto& a : kept)
        prefs.addStyle(a);
}

void EditingOps::syncComposerStylesAtCaret()
{
    const auto caret = textCaret(composer());
    if (!caret)
        return;
    const NodePtr node = document().nodeById(caret->nodeId);
    const auto para = as<ParagraphNode>(node);
    const auto level = para ? headingLevelOf(*para) : std::nullopt;
    if (!level)
        dropHeadingBodyStylesFromComposerPreferences();
    const auto text = as<TextNode>(node);
    if (!text || !isEditableTextNode(*node))
        return;
    if (text->text().isEmpty()) {
        clearInlineFormattingFromPreferences();
        return;
    }
    const AttributedText& t = text->text();
    const int n = t.length();
    const int o = std::clamp(caret->offset, 0, n);
    AttributionSet basis = t.getAllAttributionsAt(o > 0 ? o - 1 : 0);
    auto hasLink = [](const AttributionSet& set) {
        return std::any_of(set.begin(), set.end(), [](const AttributionPtr& a) { return isLinkAttr(*a); });
    };
    if (o > 0 && hasLink(basis) && !(o < n && hasLink(t.getAllAttributionsAt(o)))) {
        AttributionSet without;
        for (const auto& a : basis)
            if (!isLinkAttr(*a))
                without.insert(a);
        basis = without;
    }
    if (level) {
        AttributionSet without;
        for (const auto& a : basis)
            if (!isHeadingBodyAttr(*a))
                without.insert(a);
        without.insert(headingBodyAttrForLevel(*level));
        basis = without;
    }
    auto& prefs = composer().preferences();
    prefs.clearStyles();
    for (const auto& a : basis)
        if (keptAtCaret(*a))
            prefs.addStyle(a);
}

void EditingOps::syncFormattingToController()
{
    if (!_host.publishFormatting)
        return;
    const auto& sel = composer().selection();
    const auto text = sel ? document().nodeAs<TextNode>(sel->extent.nodeId) : nullptr;
    const auto* pos = sel ? asTextPosition(sel->extent.nodePosition) : nullptr;
    if (!sel || !text || !pos || !isEditableTextNode(*text)) {
        _host.publishFormatting({});
        return;
    }
    const AttributedText& t = text->text();
    const int o = std::clamp(pos->offset, 0, t.length());
    const auto& prefs = composer().preferences().currentAttributions();
    AttributionSet source;
    if (sel->isCollapsed() && !prefs.isEmpty())
        source = prefs;
    else if (!t.isEmpty())
        source = t.getAllAttributionsAt(o > 0 ? o - 1 : 0);
    else
        source = prefs;
    ActiveFormatting f;
    f.bold = source.containsId(QStringLiteral("bold"));
    f.italics = source.containsId(QStringLiteral("italics"));
    f.underline = source.containsId(QStringLiteral("underline"));
    f.strikethrough = source.containsId(QStringLiteral("strikethrough"));
    f.code = source.containsId(QStringLiteral("inline_code"));
    if (const auto para = std::dynamic_pointer_cast<const ParagraphNode>(text))
        f.headingLevel = headingLevelOf(*para).value_or(0);
    _host.publishFormatting(f);
}

bool EditingOps::applyStickyAtCaret(const QString& paragraphId,
                                    std::optional<NodePtr> (*rule)(const ParagraphNode&, int))
{
    const auto caret = textCaret(composer());
    const auto para = document().nodeAs<ParagraphNode>(paragraphId);
    if (!caret || caret->nodeId != paragraphId || !para)
        return false;
    const std::optional<NodePtr> replacement = rule(*para, caret->offset);
    if (!replacement)
        return false;
    _editor.execute({replace(paragraphId, *replacement), selectCaret(paragraphId, caret->offset)});
    return true;
}

bool EditingOps::applyStickyWebLinkAtCaretIfNeeded(const QString& paragraphId)
{
    return applyStickyAtCaret(paragraphId, stickyWebLinkAtCaret);
}

bool EditingOps::applyStickyInlineMathAtCaretIfNeeded(const QString& paragraphId)
{
    return applyStickyAtCaret(paragraphId, stickyInlineMathAtCaret);
}

bool EditingOps::applyStickyHeadingBodyAtCaretIfNeeded(const QString& paragraphId)
{
    return applyStickyAtCaret(paragraphId, stickyHeadingBodyAtCaret);
}

} // namespace zn
