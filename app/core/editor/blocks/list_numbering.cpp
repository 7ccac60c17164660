#include "core/editor/blocks/list_numbering.h"

#include "core/editor/mutable_document.h"

#include <algorithm>

namespace zn {

namespace {

const ListItemNode* asOrdered(const DocumentNode& n)
{
    const auto* l = dynamic_cast<const ListItemNode*>(&n);
    return l && l->type() == ListItemType::ordered ? l : nullptr;
}

// The numeral style an item was given; decimal when it carries none.
QString numeralStyleOf(const DocumentNode& n) { return n.metadata().string(QStringLiteral("numeralStyle")); }

QString paragraphBlockType(const DocumentNode& n)
{
    const auto a = n.metadata().attribution(node_keys::blockType);
    return a ? a->id() : QString();
}

bool isHeadingOrRuleParagraph(const DocumentNode& n)
{
    const QString type = paragraphBlockType(n);
    if (type.startsWith(QLatin1String("header")) && type.size() == 7 && type.back() >= QLatin1Char('1')
        && type.back() <= QLatin1Char('6'))
        return true;
    return type == QLatin1String("horizontalRule") || n.metadata().string(node_keys::kxBlockType) == QLatin1String("hr");
}

} // namespace

OrderedListHierarchyStyle orderedListHierarchyStyleFromText(const QString& text)
{
    if (text == QLatin1String("academic"))
        return OrderedListHierarchyStyle::academic;
    if (text == QLatin1String("chinese"))
        return OrderedListHierarchyStyle::chinese;
    if (text == QLatin1String("numeric"))
        return OrderedListHierarchyStyle::numeric;
    if (text == QLatin1String("outline"))
        return OrderedListHierarchyStyle::outline;
    return OrderedListHierarchyStyle::simple;
}

ListBreakBehavior listBreakBehaviorFromText(const QString& text)
{
    if (text == QLatin1String("blockLevelOnly"))
        return ListBreakBehavior::blockLevelOnly;
    if (text == QLatin1String("anyNonList"))
        return ListBreakBehavior::anyNonList;
    return ListBreakBehavior::headingOnly;
}

bool shouldBreakListInEditor(const DocumentNode& node, ListBreakBehavior behavior)
{
    if (behavior == ListBreakBehavior::anyNonList)
        return true;
    if (dynamic_cast<const HorizontalRuleNode*>(&node))
        return true; // a rule node of the framework ends a list like a rule paragraph
    const bool paragraph = dynamic_cast<const ParagraphNode*>(&node) != nullptr;
    if (paragraph && isHeadingOrRuleParagraph(node))
        return true;
    if (behavior == ListBreakBehavior::headingOnly)
        return false;
    if (paragraph)
        return paragraphBlockType(node) == QLatin1String("code_block");
    return node.nodeType().contains(QLatin1String("table"), Qt::CaseInsensitive);
}

ListNumbering::ListNumbering(const MutableDocument& document, ListBreakBehavior behavior)
    : _document(document), _behavior(behavior), _memo(size_t(document.nodeCount()), 0),
      _known(size_t(document.nodeCount()), 0)
{
}

int ListNumbering::previousCounted(int index) const
{
    const auto* item = asOrdered(*_document.nodeAt(index));
    const int a = item->indent();
    const QString style = numeralStyleOf(*item);
    for (int i = index - 1; i >= 0; --i) {
        const auto& prev = *_document.nodeAt(i);
        if (const auto* l = dynamic_cast<const ListItemNode*>(&prev)) {
            if (l->type() == ListItemType::ordered) {
                if (l->indent() > a)
                    continue;
                if (l->indent() < a || numeralStyleOf(prev) != style)
                    return -1;
                return i;
            }
            if (l->indent() < a)
                return -1;
            continue;
        }
        if (shouldBreakListInEditor(prev, _behavior))
            return -1;
    }
    return -1;
}

int ListNumbering::ordinalAt(int index)
{
    if (index < 0 || index >= int(_memo.size()) || index >= _document.nodeCount())
        return 1;
    if (!asOrdered(*_document.nodeAt(index)))
        return 0;
    // Walk back along the items this one counts on until one is known, then count forward:
    // iterative, so a long list needs no deep recursion.
    std::vector<int> chain;
    int cur = index;
    int value = 0;
    for (;;) {
        if (_known[size_t(cur)]) {
            value = _memo[size_t(cur)];
            break;
        }
        if (const auto start = _document.registries().listStartNumber(_document.nodeAt(cur)->id())) {
            value = *start;
            break;
        }
        const int prev = previousCounted(cur);
        if (prev < 0) {
            value = 1;
            break;
        }
        chain.push_back(cur);
        cur = prev;
    }
    _memo[size_t(cur)] = value;
    _known[size_t(cur)] = 1;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        ++value;
        _memo[size_t(*it)] = value;
        _known[size_t(*it)] = 1;
    }
    return _memo[size_t(index)];
}

QList<int> ListNumbering::ancestorOrdinalsAt(int index)
{
    if (index < 0 || index >= _document.nodeCount())
        return {};
    const auto* item = dynamic_cast<const ListItemNode*>(_document.nodeAt(index).get());
    const int a = item ? std::max(0, item->indent()) : 0;
    QList<int> levels(a, 0);
    int missing = a;
    // Ancestors count under the default behaviour whatever the list's own.
    std::optional<ListNumbering> headingOnly;
    ListNumbering* counter = this;
    if (_behavior != ListBreakBehavior::headingOnly) {
        headingOnly.emplace(_document, ListBreakBehavior::headingOnly);
        counter = &*headingOnly;
    }
    for (int i = index - 1; i >= 0 && missing > 0; --i) {
        const auto* l = asOrdered(*_document.nodeAt(i));
        if (!l || l->indent() >= a || l->indent() < 0 || levels[l->indent()] != 0)
            continue;
        levels[l->indent()] = counter->ordinalAt(i);
        --missing;
    }
    for (int& s : levels)
        if (s == 0)
            s = 1;
    return levels;
}

int computeOrderedOrdinal(const MutableDocument& document, const QString& nodeId, ListBreakBehavior behavior)
{
    const int index = document.indexOf(nodeId);
    if (index < 0)
        return 1;
    if (!asOrdered(*document.nodeAt(index)))
        return 1;
    ListNumbering numbering(document, behavior);
    return numbering.ordinalAt(index);
}

QList<int> computeAncestorOrdinals(const MutableDocument& document, const QString& nodeId)
{
    const int index = document.indexOf(nodeId);
    if (index < 0)
        return {};
    ListNumbering numbering(document, ListBreakBehavior::headingOnly);
    return numbering.ancestorOrdinalsAt(index);
}

int computeRelativeUnorderedIndent(const MutableDocument& document, const QString& nodeId)
{
    const int index = document.indexOf(nodeId);
    if (index < 0)
        return 0;
    const auto* item = dynamic_cast<const ListItemNode*>(document.nodeAt(index).get());
    if (!item)
        return 0;
    int lowest = item->indent();
    for (int i = index - 1; i >= 0; --i) {
        const auto* l = dynamic_cast<const ListItemNode*>(document.nodeAt(i).get());
        if (!l || l->type() != ListItemType::unordered)
            break;
        lowest = std::min(lowest, l->indent());
    }
    return std::max(0, item->indent() - lowest);
}

QString intToAlpha(int n)
{
    if (n <= 0)
        return QString::number(n);
    return QString(QChar(u'A' + (n - 1) % 26));
}

QString intToRoman(int n)
{
    if (n < 1 || n > 3999)
        return QString::number(n);
    static const std::pair<int, const char*> table[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"},
                                                        {90, "XC"},  {50, "L"},   {40, "XL"}, {10, "X"},   {9, "IX"},
                                                        {5, "V"},    {4, "IV"},   {1, "I"}};
    QString out;
    for (const auto& [value, letters] : table)
        while (n >= value) {
            out += QLatin1String(letters);
            n -= value;
        }
    return out;
}

QString intToChinese(int n)
{
    static const char16_t digits[] = u"零一二三四五六七八九";
    if (n >= 1 && n <= 9)
        return QString(QChar(digits[n]));
    if (n >= 10 && n <= 99) {
        QString out;
        if (n / 10 != 1)
            out += QChar(digits[n / 10]);
        out += QChar(u'十');
        if (n % 10 != 0)
            out += QChar(digits[n % 10]);
        return out;
    }
    return QString::number(n);
}

QString hierarchicalNumeralWithSuffix(const QList<int>& ancestorOrdinals, OrderedListHierarchyStyle style, int indent,
                                      int ordinal)
{
    const int d = std::max(0, indent);
    const int cycle = d % 3;
    const QString n = QString::number(ordinal);
    switch (style) {
    case OrderedListHierarchyStyle::simple:
        if (cycle == 0)
            return n + QLatin1Char('.');
        if (cycle == 1)
            return n + QLatin1Char(')');
        return QLatin1Char('(') + n + QLatin1Char(')');
    case OrderedListHierarchyStyle::academic:
        if (cycle == 0)
            return n + QLatin1Char('.');
        if (cycle == 1)
            return intToAlpha(ordinal).toLower() + QLatin1Char(')');
        return intToRoman(ordinal).toLower() + QLatin1Char('.');
    case OrderedListHierarchyStyle::chinese:
        if (cycle == 0)
            return intToChinese(ordinal) + QChar(u'、');
        if (cycle == 1)
            return QChar(u'（') + intToChinese(ordinal) + QChar(u'）');
        return n + QLatin1Char('.');
    case OrderedListHierarchyStyle::numeric:
        return n + QLatin1Char('.');
    case OrderedListHierarchyStyle::outline: {
        if (d == 0 || ancestorOrdinals.isEmpty())
            return n + QLatin1Char('.');
        QStringList parts;
        const int take = std::min(d, int(ancestorOrdinals.size()));
        for (int i = 0; i < take; ++i)
            parts << QString::number(ancestorOrdinals[i]);
        parts << n;
        return parts.join(QLatin1Char('.')) + QLatin1Char('.');
    }
    }
    return n + QLatin1Char('.');
}

} // namespace zn
