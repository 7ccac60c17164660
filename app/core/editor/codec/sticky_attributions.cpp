#include "core/editor/codec/sticky_attributions.h"

#include "core/editor/codec/text_style_helpers.h"
#include "utils/log_categories.h"

namespace zn {

namespace {

NodePtr withTextAndMetadata(const ParagraphNode& p, AttributedText text, NodeMetadata metadata)
{
    return std::make_shared<ParagraphNode>(p.id(), std::move(text), std::move(metadata), p.indent());
}

bool inText(const AttributedText& text, int caret) { return caret >= 0 && caret <= text.length(); }

// Adds the mark where it does not clash with a span of its kind already there; false when it clashes.
bool addKeepingOthers(AttributedText& text, const AttributionPtr& attribution, int start, int end)
{
    try {
        text.addAttribution(attribution, start, end, false);
        return true;
    } catch (const IncompatibleOverlappingAttributionsException& e) {
        qCDebug(lcEditor) << "sticky mark not added over a conflicting span:" << e.what();
        return false;
    }
}

} // namespace

std::shared_ptr<const LinkAttribution> linkAtIndex(const AttributedText& text, int i)
{
    if (i < 0 || i >= text.length())
        return nullptr;
    for (const auto& a : text.spans().getAllAttributionsAt(i))
        if (auto link = std::dynamic_pointer_cast<const LinkAttribution>(a))
            return link;
    return nullptr;
}

std::optional<NodePtr> stickyWebLinkAtCaret(const ParagraphNode& paragraph, int caret)
{
    const AttributedText& t = paragraph.text();
    const int n = t.length();
    if (n < 3 || caret < 2 || caret >= n)
        return std::nullopt;
    const auto before = linkAtIndex(t, caret - 2);
    const auto after = linkAtIndex(t, caret);
    if (!before || !after || before->url() != after->url() || linkAtIndex(t, caret - 1))
        return std::nullopt;
    AttributedText copy = cloneAttributedTextWithAllAttributions(t);
    if (!addKeepingOthers(copy, before, caret - 1, caret - 1))
        return std::nullopt;
    return withTextAndMetadata(paragraph, std::move(copy), paragraph.metadata());
}

std::optional<NodePtr> stickyInlineMathAtCaret(const ParagraphNode& paragraph, int caret)
{
    const AttributedText& t = paragraph.text();
    const int n = t.length();
    const int typed = caret - 1;
    if (n == 0 || !inText(t, caret) || typed < 0 || typed >= n)
        return std::nullopt;
    static const AttributionPtr math = namedAttr(QStringLiteral("math_inline"));
    if (kxTrim(QString(t.toPlainText().at(typed))).isEmpty() || t.hasAttributionAt(typed, math))
        return std::nullopt;
    const bool besideFormula = (caret >= 2 && t.hasAttributionAt(caret - 2, math)) || (caret < n && t.hasAttributionAt(caret, math));
    if (!besideFormula)
        return std::nullopt;
    AttributedText copy = cloneAttributedTextWithAllAttributions(t);
    if (!addKeepingOthers(copy, math, typed, typed))
        return std::nullopt;
    return withTextAndMetadata(paragraph, std::move(copy), paragraph.metadata());
}

std::optional<NodePtr> stickyHeadingBodyAtCaret(const ParagraphNode& paragraph, int caret)
{
    const AttributedText& t = paragraph.text();
    const int n = t.length();
    const auto level = headingLevelOf(paragraph);
    if (!level || n == 0 || !inText(t, caret))
        return std::nullopt;
    const AttributionPtr mark = headingBodyAttrForLevel(*level);
    const auto spans = t.spans().getAttributionSpans(mark);
    if (spans.size() == 1 && spans.front().start == 0 && spans.front().end == n - 1)
        return std::nullopt;
    AttributedText copy = cloneAttributedTextWithAllAttributions(t);
    if (!addKeepingOthers(copy, mark, 0, n - 1))
        return std::nullopt;
    NodeMetadata md = paragraph.metadata();
    md.set(node_keys::kxHeadingLevel, *level);
    return withTextAndMetadata(paragraph, std::move(copy), std::move(md));
}

} // namespace zn
