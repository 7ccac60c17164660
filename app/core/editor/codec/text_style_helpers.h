#pragma once
#include "core/editor/attributed_text.h"
#include "core/editor/document_node.h"

#include <QColor>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace zn {

// Invisible characters that wrap styled runs in a paragraph's display text. Each carries
// the hidden attribution "inline_code_marker"; the draft and Markdown writers drop them.
namespace sentinel {
inline constexpr char16_t bold = 0x2061;
inline constexpr char16_t italics = 0x2062;
inline constexpr char16_t code = 0x2063;
inline constexpr char16_t strike = 0x2064;
inline constexpr char16_t underline = 0x2065;
inline constexpr char16_t legacyMath = 0x2066;
inline constexpr char16_t superscript = 0xE000;
inline constexpr char16_t subscript = 0xE001;
} // namespace sentinel

inline constexpr char16_t kZeroWidthSpace = 0x200B;
// Text of a horizontal-rule paragraph: seven U+2015.
inline const QString kRuleText = QString(7, QChar(0x2015));

bool isStyleSentinel(QChar c);
// The white space that trimming removes (U+0009-000D, U+0020, U+0085, U+00A0, U+1680,
// U+2000-200A, U+2028, U+2029, U+202F, U+205F, U+3000, U+FEFF). U+200B is not white space.
bool isKxWhiteSpace(QChar c);
QString kxTrim(const QString& s);

// The shared named attribution of an id (NamedAttribution::get).
AttributionPtr namedAttr(const QString& id);
// a is exactly a NamedAttribution (not a subclass) with this id.
bool isNamedAttr(const Attribution& a, const QString& id);
bool isNamedAttr(const Attribution& a, QLatin1String id);

// Attributions whose characters are syntax, not content: the shared wiki-syntax
// attribution, then the named "inline_code_marker", "quote_prefix", "header_prefix",
// "h1_prefix".."h6_prefix", "code_fence_marker", "latex_block", "hr_line", "table_line".
const AttributionSet& hiddenAttributions();
// a is any WikiSyntaxAttribution instance or a member of hiddenAttributions().
bool isHiddenAttribution(const Attribution& a);

// Inline-code coverage of a table cell: ranges are inclusive (start, end) UTF-16 pairs;
// reversed pairs add nothing, no coverage at all is false.
bool kxCodeRangesCoverWholeText(const QString& text, const std::vector<std::pair<int, int>>& ranges);
// True when isCode holds from the first to the last non-white-space offset (both
// included); false for an empty or all-white-space text.
bool trimmedRangeIsAllCode(const QString& text, const std::function<bool(int)>& isCode);
// The attributed form: every non-white-space stretch from the first to the last visible
// character carries "inline_code" (placeholders count as characters).
bool kxTextIsWhollyInlineCode(const AttributedText& text);

struct NamedColor {
    QString name;
    QString hex;
};
// The text colour and highlight palettes of the colour menus, sixteen names each, in menu order.
const std::vector<NamedColor>& textColorPalette();
const std::vector<NamedColor>& highlightPalette();
// Name of a "#RRGGBB" colour in the palette (compared case-insensitively, "#" included).
std::optional<QString> getTextColorName(const QString& hex);
std::optional<QString> getHighlightColorName(const QString& hex);

// "#RRGGBB" (opaque) or "#AARRGGBB"; the "#" is optional. Throws std::invalid_argument
// for text that is not hexadecimal.
QColor parseColorHex(const QString& hex);
// The lenient parser of stored colours: trimmed, "#" added, six digits made opaque, other
// lengths read as they stand (so "#abc" is transparent); unreadable text is opaque black.
QColor parseHexColor(const QString& text);

// "h1_body".."h6_body" for a level clamped to 1..6.
AttributionPtr headingBodyAttrForLevel(int level);
// "h1_body".."h6_body" for 1..6, null for any other level.
AttributionPtr headingBodyAttr(int level);
// The first of "h1_body".."h6_body" present in a non-empty text, else the paragraph's
// "kxHeadingLevel" metadata (an integer as is, another number truncated, anything else none).
std::optional<int> headingLevelOf(const ParagraphNode& paragraph);
// An independent copy with the same characters, placeholders and spans.
AttributedText cloneAttributedTextWithAllAttributions(const AttributedText& text);

// Metadata value helpers: JSON-like numbers stored in a QVariant.
bool variantIsInteger(const QVariant& v);
bool variantIsNumber(const QVariant& v);
// An integer as is, another number truncated toward zero; none otherwise.
std::optional<qint64> variantToInteger(const QVariant& v);

} // namespace zn
