#pragma once
#include "core/editor/attributed_text.h"
#include "core/editor/codec/json_variant.h"
#include "core/editor/document_node.h"

#include <QString>

#include <optional>
#include <vector>

namespace zn {

// Conversions of content older versions stored as text conventions. Pure functions.

// "$x$" inline formulas of paragraphs (not code or math blocks), list items and tasks become
// one U+FFFC each carrying a KxMathInlineAttribution; "\$" and "$$" never delimit, and any
// "$$" leaves the whole text alone. Nodes that change keep their id, kind, flags, indent and
// metadata; the others are the same objects.
std::vector<NodePtr> normalizeLegacyInlineMathDollarInNodes(const std::vector<NodePtr>& nodes);
// The text itself (same characters and spans) when it holds no formula to convert.
AttributedText normalizeLegacyInlineMathDollarInAttributedText(const AttributedText& text);

// Wiki link text ("[[target]]", "[[target|label]]") and Markdown links ("[label](url)", the
// URL running to its balancing ")") become their label with a "wiki" or "link" span map;
// image syntax (a "!" before) stays. indexMap gives each old character's new offset (-1
// for dropped syntax).
struct LegacyLinkConversion {
    QString text;
    OrderedJson spans = OrderedJson::array();
    std::vector<int> indexMap;
};
LegacyLinkConversion legacyLinksToNativeTextAndSpans(const QString& text);
// Where a caret at offset caret of the old text lands in the converted text.
int mapLegacyLinkCaretOffsetToVisibleOffset(const QString& oldText, int caret, int newLength);
// The paragraph with its link text turned into link and wiki-link attributions (hidden
// syntax dropped), or none when nothing changes. Code, formula, rule, attachment, diagram
// paragraphs and headings keep their text.
std::optional<NodePtr> normalizeLegacyLinksInParagraph(const ParagraphNode& paragraph);

// A wiki link's attribution that grew over characters typed after it ("Alpha beta" for the
// target "Alpha") is cut back to its target; wiki-link spans that cover neither their target
// nor more than it are dropped; other spans stay. None when no span is overgrown.
std::optional<AttributedText> repairWikiLinkAttributions(const AttributedText& text);

// The local file an image URL names: a "file://" URL or an absolute bare path (percent-
// decoded when it decodes). None for attachment, web, data and other scheme URLs, and for
// relative paths (they would resolve against whatever the working folder is).
std::optional<QString> tryLocalFilePathFromImageUrl(const QString& url);
// The attachment URL inside an import result ("att://r1", or Markdown holding one).
std::optional<QString> coerceToAttachmentUrl(const std::optional<QString>& text);
// The resource id of an "att://" or "attachment://" URL (percent-decoded), else empty.
QString resourceIdFromAttachmentUrl(const QString& url);

} // namespace zn
