#include "core/editor/find/find_text_edit.h"

#include <algorithm>

namespace zn {

namespace {

// Styles the replacement takes over: those of the first replaced character, or, for an
// empty range, those on both sides of it.
AttributionSet findInheritedStyles(const AttributedText& text, const TextMatch& r)
{
    if (text.isEmpty())
        return {};
    if (r.end > r.start)
        return text.getAllAttributionsAt(r.start);
    if (r.start <= 0 || r.start >= text.length())
        return {};
    AttributionSet before = text.getAllAttributionsAt(r.start - 1);
    const AttributionSet after = text.getAllAttributionsAt(r.start);
    AttributionSet both;
    for (const auto& a : before)
        if (after.contains(a))
            both.insert(a);
    return both;
}

} // namespace

AttributedText replaceTextRanges(const AttributedText& text, std::vector<TextMatch> ranges, const QString& replacement)
{
    // From the last range back, so earlier offsets stay valid.
    std::sort(ranges.begin(), ranges.end(), [](const TextMatch& a, const TextMatch& b) { return a.start > b.start; });
    AttributedText out = text;
    for (const TextMatch& r : ranges) {
        if (r.start < 0 || r.end < r.start || r.end > out.length())
            continue;
        const AttributionSet styles = findInheritedStyles(out, r);
        if (r.end > r.start)
            out.removeRegion(r.start, r.end);
        if (!replacement.isEmpty())
            out.insertString(r.start, replacement, styles);
    }
    return out;
}

} // namespace zn
