#include "core/editor/completion/text_range_replace.h"

#include <algorithm>

namespace zn {

AttributedText replaceTextRange(const AttributedText& text, int start, int end, const QString& replacement)
{
    const int n = text.length();
    const int a = std::clamp(start, 0, n);
    const int b = std::clamp(end, a, n);
    AttributedText kept = text;
    for (const AttributionSpan& span : text.spans().spans())
        if (span.end >= a && span.start < b)
            kept.removeAttribution(span.attribution, span.start, span.end);
    AttributedText out = kept.copyText(0, a);
    out = out.copyAndAppend(AttributedText(replacement));
    return out.copyAndAppend(kept.copyText(b));
}

} // namespace zn
