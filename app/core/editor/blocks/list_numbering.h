#pragma once
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace zn {

class DocumentNode;
class MutableDocument;

// How an ordered item's number changes with depth.
enum class OrderedListHierarchyStyle { simple, academic, chinese, numeric, outline };
// Which non-list block ends a run of ordered items.
enum class ListBreakBehavior { headingOnly, blockLevelOnly, anyNonList };

// From the settings texts; anything unknown gives the default (simple, headingOnly).
OrderedListHierarchyStyle orderedListHierarchyStyleFromText(const QString& text);
ListBreakBehavior listBreakBehaviorFromText(const QString& text);

// Whether a non-list node ends an ordered run under the behaviour.
bool shouldBreakListInEditor(const DocumentNode& node, ListBreakBehavior behavior);

// The number an ordered item shows: counted back through its run, skipping deeper
// sub-lists and unordered items at its depth, restarted by the parent item, an item of
// another numeral style and the breaks of the behaviour; a start number stored for an item
// (the document's registries) fixes it and the items after it count on. 1 for a node not
// in the document.
int computeOrderedOrdinal(const MutableDocument& document, const QString& nodeId,
                          ListBreakBehavior behavior = ListBreakBehavior::headingOnly);
// The ordinals of the nearest ordered items above, one per level 0..indent-1 (1 where a
// level has none); used by the outline style.
QList<int> computeAncestorOrdinals(const MutableDocument& document, const QString& nodeId);
// An unordered item's depth relative to the shallowest item of the unbroken unordered run
// it ends; a run that starts indented still starts at 0.
int computeRelativeUnorderedIndent(const MutableDocument& document, const QString& nodeId);

// The numeral with its punctuation ("1.", "a)", "（三）", "2.1.3.").
QString hierarchicalNumeralWithSuffix(const QList<int>& ancestorOrdinals, OrderedListHierarchyStyle style, int indent,
                                      int ordinal);
QString intToAlpha(int n);   // 1 -> "A", 27 -> "A"; decimal for n <= 0
QString intToRoman(int n);   // 1..3999, decimal otherwise
QString intToChinese(int n); // 1..99, decimal otherwise

// All ordinals of one document at once, memoised: each item reuses the number of the item
// it counts on, so numbering a long list stays linear. Valid until the document changes.
class ListNumbering {
public:
    ListNumbering(const MutableDocument& document, ListBreakBehavior behavior);
    // 0 for a node that is no ordered item.
    int ordinalAt(int index);
    QList<int> ancestorOrdinalsAt(int index);

private:
    // The item an ordered item counts on (same depth and numeral style, before any break),
    // or -1 when it starts its run.
    int previousCounted(int index) const;

    const MutableDocument& _document;
    ListBreakBehavior _behavior;
    std::vector<int> _memo;
    std::vector<char> _known;
};

} // namespace zn
