#pragma once
#include "core/editor/attribution.h"

#include <functional>
#include <stdexcept>
#include <vector>

namespace zn {

// One attribution over the characters start..end, both included (a span over one
// character has start == end). Offsets count UTF-16 code units.
struct AttributionSpan {
    AttributionPtr attribution;
    int start = 0;
    int end = 0;

    bool covers(int offset) const { return start <= offset && offset <= end; }
    bool operator==(const AttributionSpan& o) const
    {
        return start == o.start && end == o.end && attributionsEqual(attribution, o.attribution);
    }
};

enum class SpanMarkerType { start, end };

// The edge of a span: where it starts or where it ends (inclusive).
struct SpanMarker {
    AttributionPtr attribution;
    int offset = 0;
    SpanMarkerType markerType = SpanMarkerType::start;

    bool isStart() const { return markerType == SpanMarkerType::start; }
    bool isEnd() const { return markerType == SpanMarkerType::end; }
};

// Thrown when an attribution would overlap another of the same id that it cannot merge
// with (two different colours, two links to different URLs) and overwriting was not asked.
// The spans are left as they were.
class IncompatibleOverlappingAttributionsException : public std::runtime_error {
public:
    IncompatibleOverlappingAttributionsException(AttributionPtr existing, AttributionPtr added);
    AttributionPtr existing;
    AttributionPtr added;
};

// The attribution spans of one text. A value type (copy is cheap for the few spans of a
// paragraph). Not thread-safe for writes; const use from several threads is fine.
//
// Invariants (isNormalized() checks them, the random-edit test relies on it):
// - every span has 0 <= start <= end;
// - spans are sorted by start, then end;
// - two spans that may merge (equal attributions) neither overlap nor touch: they are one;
// - two spans of the same id that may not merge never overlap.
class AttributedSpans {
public:
    using Filter = std::function<bool(const Attribution&)>;

    AttributedSpans() = default;

    // Adds attribution over start..end (inclusive), merging with equal overlapping or
    // neighbouring spans. A conflicting span of the same id throws, unless
    // overwriteConflictingSpans, which first removes the conflicting attributions over the
    // range. end < start adds nothing.
    void addAttribution(const AttributionPtr& attribution, int start, int end,
                        bool overwriteConflictingSpans = false);
    // Removes an equal attribution over start..end, splitting spans that reach past it.
    void removeAttribution(const AttributionPtr& attribution, int start, int end);
    // Removes every attribution for which filter holds over start..end.
    void removeAttributionsWhere(const Filter& filter, int start, int end);
    void clear() { _spans.clear(); }

    bool hasAttributionAt(int offset, const AttributionPtr& attribution) const;
    // Every character of start..end carries an equal attribution.
    bool hasAttributionThroughout(const AttributionPtr& attribution, int start, int end) const;
    // Some character of start..end carries one of the attributions.
    bool hasAttributionsWithin(const AttributionSet& attributions, int start, int end) const;
    AttributionSet getAllAttributionsAt(int offset) const;
    // Spans that meet start..end and pass the filter (all when no filter), in span order.
    // With resizeSpansToFitInRange they are cut to the range.
    std::vector<AttributionSpan> getAttributionSpansInRange(const Filter& filter, int start, int end,
                                                            bool resizeSpansToFitInRange = false) const;
    // Every span of an equal attribution, in order.
    std::vector<AttributionSpan> getAttributionSpans(const AttributionPtr& attribution) const;

    const std::vector<AttributionSpan>& spans() const { return _spans; }
    // Start and end markers ordered by offset (a start before an end at the same offset).
    std::vector<SpanMarker> markers() const;
    bool isEmpty() const { return _spans.empty(); }

    // Text of length characters was inserted at offset. Spans after it move; a span that
    // straddles it is cut around the new characters, which carry no attribution yet.
    void contentInserted(int offset, int length);
    // The count characters from start were removed. Spans shrink or vanish; equal spans
    // that now touch merge.
    void contentDeleted(int start, int count);
    // The spans of start..end (inclusive) moved to begin at 0.
    AttributedSpans copyRegion(int start, int end) const;
    // Adds every span of other, moved by offset (conflicts throw as in addAttribution).
    void addAll(const AttributedSpans& other, int offset, bool overwriteConflictingSpans = false);

    bool isNormalized(QString* why = nullptr) const;
    bool operator==(const AttributedSpans& other) const { return _spans == other._spans; }

private:
    void insertSorted(AttributionSpan span);
    void sortAndMerge();

    std::vector<AttributionSpan> _spans;
};

} // namespace zn
