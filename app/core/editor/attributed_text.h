#pragma once
#include "core/editor/attributed_spans.h"

#include <QString>

#include <map>

namespace zn {

// Text with attributions laid over ranges of it and, at some offsets, placeholder objects
// (inline formulas). A value type: copies are independent (the string is implicitly
// shared until one side changes).
//
// Positions count UTF-16 code units of the text with placeholders, in which each
// placeholder takes one position holding U+FFFC. A U+FFFC that has no placeholder in the
// map is an ordinary character. Attribution spans include both their start and end.
//
// This class edits exactly the code units it is given; keeping surrogate pairs whole is
// the document's job (MutableDocument's text steps snap to code-point boundaries).
class AttributedText {
public:
    static constexpr QChar kPlaceholderChar = QChar(0xFFFC);

    AttributedText() = default;
    // text holds no placeholder characters of its own; each entry of placeholders is keyed
    // by its position in the resulting text. Entries that would lie past the end are dropped.
    explicit AttributedText(const QString& text, AttributedSpans spans = {},
                            const std::map<int, PlaceholderPtr>& placeholders = {});
    static AttributedText fromPlainText(const QString& textWithPlaceholderChars);

    // The text with placeholders (U+FFFC at each placeholder).
    const QString& toPlainText() const { return _text; }
    // The characters without the placeholder positions.
    QString textWithoutPlaceholders() const;
    int length() const { return int(_text.size()); }
    bool isEmpty() const { return _text.isEmpty(); }

    const AttributedSpans& spans() const { return _spans; }
    const std::map<int, PlaceholderPtr>& placeholders() const { return _placeholders; }
    PlaceholderPtr placeholderAt(int offset) const;

    // Inserts plain characters at offset (clamped to 0..length); they carry exactly the
    // given attributions. Spans that straddle the offset do not grow over the new text
    // unless their attribution is among the given ones.
    void insertString(int offset, const QString& text, const AttributionSet& attributions = {});
    void insertPlaceholder(int offset, const PlaceholderPtr& placeholder, const AttributionSet& attributions = {});
    // Inserts other with its spans and placeholders (conflicting spans throw, nothing changed).
    void insert(int offset, const AttributedText& other);
    // Removes the characters start..end-1 (end exclusive, clamped).
    void removeRegion(int start, int end);

    // Span edits; start..end inclusive, clamped to the text.
    void addAttribution(const AttributionPtr& attribution, int start, int end, bool overwriteConflictingSpans = false);
    void removeAttribution(const AttributionPtr& attribution, int start, int end);
    void removeAttributionsWhere(const AttributedSpans::Filter& filter, int start, int end);

    bool hasAttributionAt(int offset, const AttributionPtr& attribution) const
    {
        return _spans.hasAttributionAt(offset, attribution);
    }
    AttributionSet getAllAttributionsAt(int offset) const { return _spans.getAllAttributionsAt(offset); }
    std::vector<AttributionSpan> getAttributionSpansInRange(const AttributedSpans::Filter& filter, int start,
                                                            int end, bool resize = false) const
    {
        return _spans.getAttributionSpansInRange(filter, start, end, resize);
    }

    // Characters start..end-1 with their attributions and placeholders.
    AttributedText copyText(int start, int end) const;
    AttributedText copyText(int start) const { return copyText(start, length()); }
    AttributedText copyAndAppend(const AttributedText& other) const;

    // Invariants: spans normalised and inside the text, placeholders on U+FFFC characters.
    bool isConsistent(QString* why = nullptr) const;
    bool operator==(const AttributedText& other) const;
    bool operator!=(const AttributedText& other) const { return !(*this == other); }

private:
    QString _text;
    AttributedSpans _spans;
    std::map<int, PlaceholderPtr> _placeholders;
};

} // namespace zn
