#include "core/editor/attributed_text.h"

#include <algorithm>

namespace zn {

AttributedText::AttributedText(const QString& text, AttributedSpans spans,
                               const std::map<int, PlaceholderPtr>& placeholders)
    : _spans(std::move(spans))
{
    if (placeholders.empty()) {
        _text = text;
    } else {
        _text.reserve(text.size() + qsizetype(placeholders.size()));
        int i = 0;
        auto it = placeholders.begin();
        while (true) {
            if (it != placeholders.end() && it->first == int(_text.size())) {
                if (it->second) {
                    _placeholders.emplace(it->first, it->second);
                    _text.append(kPlaceholderChar);
                }
                ++it;
                continue;
            }
            if (i >= text.size())
                break;
            _text.append(text.at(i++));
            while (it != placeholders.end() && it->first < int(_text.size()) - 1)
                ++it; // a key below the current end can no longer be placed
        }
    }
    if (!_spans.isEmpty()) {
        const int n = length();
        if (n == 0)
            _spans.clear();
        else
            _spans.removeAttributionsWhere([](const Attribution&) { return true; }, n, INT_MAX - 1);
    }
}

AttributedText AttributedText::fromPlainText(const QString& text)
{
    AttributedText t;
    t._text = text;
    return t;
}

QString AttributedText::textWithoutPlaceholders() const
{
    if (_placeholders.empty())
        return _text;
    QString out;
    out.reserve(_text.size());
    for (int i = 0; i < _text.size(); ++i)
        if (!_placeholders.count(i))
            out.append(_text.at(i));
    return out;
}

PlaceholderPtr AttributedText::placeholderAt(int offset) const
{
    auto it = _placeholders.find(offset);
    return it == _placeholders.end() ? nullptr : it->second;
}

namespace {

std::map<int, PlaceholderPtr> shifted(const std::map<int, PlaceholderPtr>& in, int from, int delta)
{
    std::map<int, PlaceholderPtr> out;
    for (const auto& [k, v] : in)
        out.emplace(k >= from ? k + delta : k, v);
    return out;
}

} // namespace

void AttributedText::insertString(int offset, const QString& text, const AttributionSet& attributions)
{
    if (text.isEmpty())
        return;
    offset = std::clamp(offset, 0, length());
    const int n = int(text.size());
    _text.insert(offset, text);
    if (!_placeholders.empty() && _placeholders.rbegin()->first >= offset)
        _placeholders = shifted(_placeholders, offset, n);
    _spans.contentInserted(offset, n);
    for (const auto& a : attributions)
        _spans.addAttribution(a, offset, offset + n - 1, /*overwrite=*/true);
}

void AttributedText::insertPlaceholder(int offset, const PlaceholderPtr& placeholder,
                                       const AttributionSet& attributions)
{
    if (!placeholder)
        return;
    offset = std::clamp(offset, 0, length());
    insertString(offset, QString(kPlaceholderChar), attributions);
    _placeholders[offset] = placeholder;
}

void AttributedText::insert(int offset, const AttributedText& other)
{
    if (other.isEmpty())
        return;
    offset = std::clamp(offset, 0, length());
    AttributedSpans spans = _spans;
    spans.contentInserted(offset, other.length());
    spans.addAll(other._spans, offset); // may throw; nothing changed yet
    _spans = std::move(spans);
    _text.insert(offset, other._text);
    if (!_placeholders.empty())
        _placeholders = shifted(_placeholders, offset, other.length());
    for (const auto& [k, v] : other._placeholders)
        _placeholders[k + offset] = v;
}

void AttributedText::removeRegion(int start, int end)
{
    start = std::clamp(start, 0, length());
    end = std::clamp(end, start, length());
    const int count = end - start;
    if (count == 0)
        return;
    _text.remove(start, count);
    if (!_placeholders.empty()) {
        std::map<int, PlaceholderPtr> out;
        for (const auto& [k, v] : _placeholders) {
            if (k < start)
                out.emplace(k, v);
            else if (k >= end)
                out.emplace(k - count, v);
        }
        _placeholders = std::move(out);
    }
    _spans.contentDeleted(start, count);
}

void AttributedText::addAttribution(const AttributionPtr& attribution, int start, int end,
                                    bool overwriteConflictingSpans)
{
    start = std::max(start, 0);
    end = std::min(end, length() - 1);
    if (end < start)
        return;
    _spans.addAttribution(attribution, start, end, overwriteConflictingSpans);
}

void AttributedText::removeAttribution(const AttributionPtr& attribution, int start, int end)
{
    _spans.removeAttribution(attribution, std::max(start, 0), std::min(end, length() - 1));
}

void AttributedText::removeAttributionsWhere(const AttributedSpans::Filter& filter, int start, int end)
{
    _spans.removeAttributionsWhere(filter, std::max(start, 0), std::min(end, length() - 1));
}

AttributedText AttributedText::copyText(int start, int end) const
{
    start = std::clamp(start, 0, length());
    end = std::clamp(end, start, length());
    AttributedText out;
    out._text = _text.mid(start, end - start);
    if (end > start)
        out._spans = _spans.copyRegion(start, end - 1);
    for (auto it = _placeholders.lower_bound(start); it != _placeholders.end() && it->first < end; ++it)
        out._placeholders.emplace(it->first - start, it->second);
    return out;
}

AttributedText AttributedText::copyAndAppend(const AttributedText& other) const
{
    AttributedText out = *this;
    out.insert(out.length(), other);
    return out;
}

bool AttributedText::isConsistent(QString* why) const
{
    if (!_spans.isNormalized(why))
        return false;
    if (!_spans.isEmpty()) {
        int maxEnd = 0;
        for (const auto& s : _spans.spans())
            maxEnd = std::max(maxEnd, s.end);
        if (maxEnd >= length()) {
            if (why)
                *why = QStringLiteral("span ends at %1 past text of %2").arg(maxEnd).arg(length());
            return false;
        }
    }
    for (const auto& [k, v] : _placeholders) {
        if (k < 0 || k >= length() || _text.at(k) != kPlaceholderChar || !v) {
            if (why)
                *why = QStringLiteral("placeholder at %1 not on U+FFFC").arg(k);
            return false;
        }
    }
    return true;
}

bool AttributedText::operator==(const AttributedText& other) const
{
    if (_text != other._text || !(_spans == other._spans) || _placeholders.size() != other._placeholders.size())
        return false;
    auto a = _placeholders.begin();
    auto b = other._placeholders.begin();
    for (; a != _placeholders.end(); ++a, ++b)
        if (a->first != b->first || !placeholdersEqual(a->second, b->second))
            return false;
    return true;
}

} // namespace zn
