#include "core/editor/attributed_spans.h"

#include <algorithm>

namespace zn {

namespace {

bool spanLess(const AttributionSpan& a, const AttributionSpan& b)
{
    return a.start != b.start ? a.start < b.start : a.end < b.end;
}

bool mayMerge(const Attribution& a, const Attribution& b)
{
    return a.id() == b.id() && a.canMergeWith(b);
}

} // namespace

IncompatibleOverlappingAttributionsException::IncompatibleOverlappingAttributionsException(
    AttributionPtr existingAttr, AttributionPtr addedAttr)
    : std::runtime_error("incompatible overlapping attributions: " + existingAttr->toString().toStdString()
                         + " and " + addedAttr->toString().toStdString())
    , existing(std::move(existingAttr))
    , added(std::move(addedAttr))
{
}

void AttributedSpans::insertSorted(AttributionSpan span)
{
    auto it = std::upper_bound(_spans.begin(), _spans.end(), span, spanLess);
    _spans.insert(it, std::move(span));
}

void AttributedSpans::addAttribution(const AttributionPtr& attribution, int start, int end,
                                     bool overwriteConflictingSpans)
{
    if (!attribution || end < start)
        return;
    start = std::max(start, 0);
    if (end < start)
        return;
    const QString id = attribution->id();

    // Conflicts first, so a throw leaves the spans untouched.
    std::vector<AttributionPtr> conflicting;
    for (const auto& s : _spans) {
        if (s.start > end || s.end < start)
            continue;
        if (s.attribution->id() == id && !attribution->canMergeWith(*s.attribution)) {
            if (!overwriteConflictingSpans)
                throw IncompatibleOverlappingAttributionsException(s.attribution, attribution);
            conflicting.push_back(s.attribution);
        }
    }
    for (const auto& c : conflicting)
        removeAttribution(c, start, end);

    int newStart = start;
    int newEnd = end;
    AttributionPtr kept = attribution;
    for (auto it = _spans.begin(); it != _spans.end();) {
        const bool touches = it->end >= start - 1 && it->start <= end + 1;
        if (touches && mayMerge(*attribution, *it->attribution)) {
            newStart = std::min(newStart, it->start);
            newEnd = std::max(newEnd, it->end);
            kept = it->attribution; // keep the shared object already in use
            it = _spans.erase(it);
        } else {
            ++it;
        }
    }
    insertSorted({kept, newStart, newEnd});
}

void AttributedSpans::removeAttribution(const AttributionPtr& attribution, int start, int end)
{
    if (!attribution)
        return;
    removeAttributionsWhere([&](const Attribution& a) { return a.equals(*attribution); }, start, end);
}

void AttributedSpans::removeAttributionsWhere(const Filter& filter, int start, int end)
{
    if (end < start)
        return;
    std::vector<AttributionSpan> rest;
    bool changed = false;
    rest.reserve(_spans.size() + 1);
    for (const auto& s : _spans) {
        if (s.start > end || s.end < start || !filter(*s.attribution)) {
            rest.push_back(s);
            continue;
        }
        changed = true;
        if (s.start < start)
            rest.push_back({s.attribution, s.start, start - 1});
        if (s.end > end)
            rest.push_back({s.attribution, end + 1, s.end});
    }
    if (!changed)
        return;
    _spans = std::move(rest);
    std::stable_sort(_spans.begin(), _spans.end(), spanLess);
}

bool AttributedSpans::hasAttributionAt(int offset, const AttributionPtr& attribution) const
{
    for (const auto& s : _spans) {
        if (s.start > offset)
            break;
        if (s.end >= offset && attributionsEqual(s.attribution, attribution))
            return true;
    }
    return false;
}

bool AttributedSpans::hasAttributionThroughout(const AttributionPtr& attribution, int start, int end) const
{
    if (end < start)
        return false;
    // Equal spans never touch, so one span must cover the whole range.
    for (const auto& s : _spans)
        if (s.start <= start && s.end >= end && attributionsEqual(s.attribution, attribution))
            return true;
    return false;
}

bool AttributedSpans::hasAttributionsWithin(const AttributionSet& attributions, int start, int end) const
{
    for (const auto& s : _spans) {
        if (s.start > end)
            break;
        if (s.end >= start && attributions.contains(s.attribution))
            return true;
    }
    return false;
}

AttributionSet AttributedSpans::getAllAttributionsAt(int offset) const
{
    AttributionSet set;
    for (const auto& s : _spans) {
        if (s.start > offset)
            break;
        if (s.end >= offset)
            set.insert(s.attribution);
    }
    return set;
}

std::vector<AttributionSpan> AttributedSpans::getAttributionSpansInRange(const Filter& filter, int start, int end,
                                                                         bool resizeSpansToFitInRange) const
{
    std::vector<AttributionSpan> out;
    for (const auto& s : _spans) {
        if (s.start > end)
            break;
        if (s.end < start || (filter && !filter(*s.attribution)))
            continue;
        if (resizeSpansToFitInRange)
            out.push_back({s.attribution, std::max(s.start, start), std::min(s.end, end)});
        else
            out.push_back(s);
    }
    return out;
}

std::vector<AttributionSpan> AttributedSpans::getAttributionSpans(const AttributionPtr& attribution) const
{
    std::vector<AttributionSpan> out;
    for (const auto& s : _spans)
        if (attributionsEqual(s.attribution, attribution))
            out.push_back(s);
    return out;
}

std::vector<SpanMarker> AttributedSpans::markers() const
{
    std::vector<SpanMarker> out;
    out.reserve(_spans.size() * 2);
    for (const auto& s : _spans) {
        out.push_back({s.attribution, s.start, SpanMarkerType::start});
        out.push_back({s.attribution, s.end, SpanMarkerType::end});
    }
    std::stable_sort(out.begin(), out.end(), [](const SpanMarker& a, const SpanMarker& b) {
        if (a.offset != b.offset)
            return a.offset < b.offset;
        return a.isStart() && b.isEnd();
    });
    return out;
}

void AttributedSpans::contentInserted(int offset, int length)
{
    if (length <= 0 || _spans.empty())
        return;
    bool split = false;
    std::vector<AttributionSpan> extra;
    for (auto& s : _spans) {
        if (s.start >= offset) {
            s.start += length;
            s.end += length;
        } else if (s.end >= offset) {
            extra.push_back({s.attribution, offset + length, s.end + length});
            s.end = offset - 1;
            split = true;
        }
    }
    if (split) {
        _spans.insert(_spans.end(), extra.begin(), extra.end());
        std::stable_sort(_spans.begin(), _spans.end(), spanLess);
    }
}

void AttributedSpans::contentDeleted(int start, int count)
{
    if (count <= 0 || _spans.empty())
        return;
    const int end = start + count - 1;
    std::vector<AttributionSpan> rest;
    rest.reserve(_spans.size());
    for (const auto& s : _spans) {
        if (s.end < start) {
            rest.push_back(s);
        } else if (s.start > end) {
            rest.push_back({s.attribution, s.start - count, s.end - count});
        } else {
            const int ns = s.start < start ? s.start : start;
            const int ne = s.end > end ? s.end - count : start - 1;
            if (ne >= ns)
                rest.push_back({s.attribution, ns, ne});
        }
    }
    _spans = std::move(rest);
    sortAndMerge(); // closing a gap can make equal spans touch
}

void AttributedSpans::sortAndMerge()
{
    std::stable_sort(_spans.begin(), _spans.end(), spanLess);
    for (size_t i = 0; i < _spans.size(); ++i) {
        for (size_t j = i + 1; j < _spans.size();) {
            if (_spans[j].start > _spans[i].end + 1)
                break;
            if (mayMerge(*_spans[i].attribution, *_spans[j].attribution)) {
                _spans[i].end = std::max(_spans[i].end, _spans[j].end);
                _spans.erase(_spans.begin() + long(j));
            } else {
                ++j;
            }
        }
    }
    std::stable_sort(_spans.begin(), _spans.end(), spanLess); // a merged span may have grown past a neighbour
}

AttributedSpans AttributedSpans::copyRegion(int start, int end) const
{
    AttributedSpans out;
    for (const auto& s : _spans) {
        if (s.start > end)
            break;
        if (s.end < start)
            continue;
        out._spans.push_back({s.attribution, std::max(s.start, start) - start, std::min(s.end, end) - start});
    }
    std::stable_sort(out._spans.begin(), out._spans.end(), spanLess);
    return out;
}

void AttributedSpans::addAll(const AttributedSpans& other, int offset, bool overwriteConflictingSpans)
{
    for (const auto& s : other._spans)
        addAttribution(s.attribution, s.start + offset, s.end + offset, overwriteConflictingSpans);
}

bool AttributedSpans::isNormalized(QString* why) const
{
    auto fail = [&](const QString& msg) {
        if (why)
            *why = msg;
        return false;
    };
    for (size_t i = 0; i < _spans.size(); ++i) {
        const auto& a = _spans[i];
        if (!a.attribution)
            return fail(QStringLiteral("null attribution"));
        if (a.start < 0 || a.end < a.start)
            return fail(QStringLiteral("bad span %1..%2").arg(a.start).arg(a.end));
        if (i > 0 && spanLess(a, _spans[i - 1]))
            return fail(QStringLiteral("unsorted at %1").arg(i));
        for (size_t j = i + 1; j < _spans.size(); ++j) {
            const auto& b = _spans[j];
            if (a.attribution->id() != b.attribution->id())
                continue;
            const bool overlap = b.start <= a.end && a.start <= b.end;
            const bool touch = b.start == a.end + 1 || a.start == b.end + 1;
            if (mayMerge(*a.attribution, *b.attribution) && (overlap || touch))
                return fail(QStringLiteral("unmerged %1 spans").arg(a.attribution->id()));
            if (!mayMerge(*a.attribution, *b.attribution) && overlap)
                return fail(QStringLiteral("conflicting %1 spans overlap").arg(a.attribution->id()));
        }
    }
    return true;
}

} // namespace zn
