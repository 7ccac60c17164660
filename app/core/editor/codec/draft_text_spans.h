#pragma once
#include "core/editor/attributed_text.h"
#include "core/editor/codec/json_variant.h"

#include <optional>

namespace zn {

// The content pair of a text-bearing draft block: {"text", "spans"}. Span objects are
// {"kind", "data"?, "start", "end"} (an inline-formula placeholder: "kind", "start",
// "end", "data"), offsets in UTF-16 code units, both ends included.
struct DraftContent {
    QString text;
    OrderedJson spans = OrderedJson::array();

    OrderedJson toJson() const
    {
        OrderedJson o = OrderedJson::object();
        o["text"] = toStd(text);
        o["spans"] = spans;
        return o;
    }
};

// The visible text of a paragraph that shows syntax: characters under a hidden
// attribution (wiki syntax, prefixes, sentinel markers...) are left out and every span is
// moved onto the visible text; a span over hidden characters only is dropped.
DraftContent paragraphToVisibleTextAndSpans(const AttributedText& text);
// Any other attributed text, written whole; only the style sentinel characters are removed.
DraftContent draftAttributedTextToTextAndSpans(const AttributedText& text);
// Cuts prefixLength code units off the front and shifts the spans; spans inside the
// prefix are dropped, spans that reach past it are cut.
DraftContent draftStripPrefixAndShiftSpans(int prefixLength, const OrderedJson& spans, const QString& text);
// 1..6 from the first "h1_body".."h6_body" present in the text; none for a text whose
// characters (placeholders not counted) are empty.
std::optional<int> detectHeadingLevelFromAttr(const AttributedText& text);

} // namespace zn
