#pragma once
#include "core/editor/attribution.h"

#include <QString>

#include <functional>
#include <optional>

namespace zn {

// The kind of block the format painter copies.
struct BlockFormat {
    QString type = QStringLiteral("paragraph"); // "paragraph", "task" or "listItem"
    std::optional<int> headingLevel;            // paragraphs only
    std::optional<QString> listType;            // "ordered" or "unordered" for list items
    int indent = 0;

    QString toString() const; // "H2", "Task", "OrderedList", "UnorderedList", "Paragraph"
    bool operator==(const BlockFormat&) const = default;
};

// Armed state of the format painter and what it copied. One press arms it once; a press
// with a lock request (a double click) keeps it armed until pressed again or disarmed.
// Plain class; UI thread only.
class FormatPainterManager {
public:
    FormatPainterManager(std::function<void()> onChanged = {}, std::function<void()> onDisarmed = {})
        : _onChanged(std::move(onChanged)), _onDisarmed(std::move(onDisarmed)) {}

    bool armed() const { return _armed; }
    bool locked() const { return _locked; }
    const std::optional<BlockFormat>& block() const { return _block; }
    // A copy of the copied attributions.
    AttributionSet copiedAttributions() const { return _attributions; }

    bool arm(std::optional<BlockFormat> block, const AttributionSet& attributions);
    bool armLocked(std::optional<BlockFormat> block, const AttributionSet& attributions);
    void disarm();
    void onApplied();

    // Inline styles, colours, highlight and font size; never links, formulas or heading marks.
    static bool isSupportedAttribution(const Attribution& attribution);
    QString toString() const;

private:
    void doArm(std::optional<BlockFormat> block, const AttributionSet& attributions, bool locked);

    std::function<void()> _onChanged;
    std::function<void()> _onDisarmed;
    bool _armed = false;
    bool _locked = false;
    AttributionSet _attributions;
    std::optional<BlockFormat> _block;
};

} // namespace zn
