#include "core/editor/blocks/list_numbering.h"
#include "core/editor/codec/text_style_helpers.h"
#include "core/editor/mutable_document.h"

#include <gtest/gtest.h>

using namespace zn;

namespace {

// A document from a compact outline: "o2" ordered item at indent 2, "u1" bulleted item,
// "t" task, "p" paragraph, "h" heading, "r" rule paragraph, "c" code block; "o0=10" gives
// the item the start number 10. Ids are "n0", "n1", ...
MutableDocument outline(const QStringList& items)
{
    std::vector<NodePtr> nodes;
    ListTaskRegistries registries;
    for (int i = 0; i < items.size(); ++i) {
        const QString id = QStringLiteral("n%1").arg(i);
        const QString spec = items[i];
        const QChar kind = spec.at(0);
        const int indent = spec.size() > 1 ? spec.mid(1).section(QLatin1Char('='), 0, 0).toInt() : 0;
        if (spec.contains(QLatin1Char('=')))
            registries.setListStartNumber(id, spec.section(QLatin1Char('='), 1).toInt());
        auto typed = [&](const QString& type) {
            NodeMetadata m;
            m.setAttribution(node_keys::blockType, namedAttr(type));
            return std::make_shared<ParagraphNode>(id, AttributedText(QStringLiteral("x")), m);
        };
        if (kind == QLatin1Char('o'))
            nodes.push_back(ListItemNode::ordered(id, AttributedText(QStringLiteral("item")), indent));
        else if (kind == QLatin1Char('u'))
            nodes.push_back(ListItemNode::unordered(id, AttributedText(QStringLiteral("item")), indent));
        else if (kind == QLatin1Char('t'))
            nodes.push_back(std::make_shared<TaskNode>(id, AttributedText(QStringLiteral("task"))));
        else if (kind == QLatin1Char('h'))
            nodes.push_back(typed(QStringLiteral("header2")));
        else if (kind == QLatin1Char('r'))
            nodes.push_back(typed(QStringLiteral("horizontalRule")));
        else if (kind == QLatin1Char('c'))
            nodes.push_back(typed(QStringLiteral("code_block")));
        else
            nodes.push_back(std::make_shared<ParagraphNode>(id, AttributedText(QStringLiteral("text"))));
    }
    return MutableDocument(nodes, registries);
}

// The numerals of the ordered items, in document order.
QStringList numerals(const MutableDocument& doc, OrderedListHierarchyStyle style,
                     ListBreakBehavior behavior = ListBreakBehavior::headingOnly)
{
    QStringList out;
    ListNumbering numbering(doc, behavior);
    for (int i = 0; i < doc.nodeCount(); ++i) {
        const auto* item = dynamic_cast<const ListItemNode*>(doc.nodeAt(i).get());
        if (!item || item->type() != ListItemType::ordered)
            continue;
        const QList<int> ancestors =
            style == OrderedListHierarchyStyle::outline ? numbering.ancestorOrdinalsAt(i) : QList<int>{};
        out << hierarchicalNumeralWithSuffix(ancestors, style, item->indent(), numbering.ordinalAt(i));
    }
    return out;
}

} // namespace

TEST(ListNumbering, NestedListsInEveryHierarchyStyle)
{
    // 1 / 1.1 / 1.1.1 / 1.1.2 / 1.2 / 2 / 2.1 / 2.1.1 / 3 (depth 3 under it)
    const auto doc = outline({"o0", "o1", "o2", "o2", "o1", "o0", "o1", "o2", "o0", "o1", "o2", "o3"});
    struct Case {
        OrderedListHierarchyStyle style;
        QStringList expected;
    };
    const Case cases[] = {
        {OrderedListHierarchyStyle::simple,
         {"1.", "1)", "(1)", "(2)", "2)", "2.", "1)", "(1)", "3.", "1)", "(1)", "1."}},
        {OrderedListHierarchyStyle::academic,
         {"1.", "a)", "i.", "ii.", "b)", "2.", "a)", "i.", "3.", "a)", "i.", "1."}},
        {OrderedListHierarchyStyle::chinese,
         {"一、", "（一）", "1.", "2.", "（二）", "二、", "（一）", "1.", "三、", "（一）", "1.", "一、"}},
        {OrderedListHierarchyStyle::numeric,
         {"1.", "1.", "1.", "2.", "2.", "2.", "1.", "1.", "3.", "1.", "1.", "1."}},
        {OrderedListHierarchyStyle::outline,
         {"1.", "1.1.", "1.1.1.", "1.1.2.", "1.2.", "2.", "2.1.", "2.1.1.", "3.", "3.1.", "3.1.1.", "3.1.1.1."}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numerals(doc, c.style), c.expected) << int(c.style);
}

TEST(ListNumbering, RunBreaksFollowTheBehaviour)
{
    struct Case {
        QStringList items;
        ListBreakBehavior behavior;
        QStringList expected;
    };
    using B = ListBreakBehavior;
    const Case cases[] = {
        {{"o0", "o0", "p", "o0"}, B::headingOnly, {"1.", "2.", "3."}},
        {{"o0", "o0", "p", "o0"}, B::blockLevelOnly, {"1.", "2.", "3."}},
        {{"o0", "o0", "p", "o0"}, B::anyNonList, {"1.", "2.", "1."}},
        {{"o0", "h", "o0"}, B::headingOnly, {"1.", "1."}},
        {{"o0", "r", "o0"}, B::headingOnly, {"1.", "1."}},
        {{"o0", "c", "o0"}, B::headingOnly, {"1.", "2."}},
        {{"o0", "c", "o0"}, B::blockLevelOnly, {"1.", "1."}},
        {{"o0", "t", "o0"}, B::headingOnly, {"1.", "2."}},
        {{"o0", "t", "o0"}, B::anyNonList, {"1.", "1."}},
        // An unordered item at the same depth is skipped; a shallower one restarts.
        {{"o1", "u1", "o1"}, B::anyNonList, {"1)", "2)"}},
        {{"o1", "u0", "o1"}, B::headingOnly, {"1)", "1)"}},
        // Start numbers: on the third item, and on the first.
        {{"o0", "o0", "o0=10", "o0"}, B::headingOnly, {"1.", "2.", "10.", "11."}},
        {{"o0=10", "o0", "o0"}, B::headingOnly, {"10.", "11.", "12."}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numerals(outline(c.items), OrderedListHierarchyStyle::simple, c.behavior), c.expected)
            << c.items.join(QLatin1Char(' ')).toStdString();
}

TEST(ListNumbering, OutlineTakesAncestorsAsFoundBackwards)
{
    // A depth-2 item right under depth 0 has no depth-1 ancestor: that level counts as 1.
    EXPECT_EQ(numerals(outline({"o0", "o0", "o2"}), OrderedListHierarchyStyle::outline),
              (QStringList{"1.", "2.", "2.1.1."}));
}

TEST(ListNumbering, NumeralFormsAndTheirRanges)
{
    using S = OrderedListHierarchyStyle;
    struct Case {
        S style;
        int depth;
        int n;
        QString expected;
    };
    const Case cases[] = {
        {S::academic, 1, 26, "z)"},      {S::academic, 1, 27, "a)"},         {S::academic, 2, 4, "iv."},
        {S::academic, 2, 3999, "mmmcmxcix."}, {S::academic, 2, 4000, "4000."}, {S::chinese, 0, 10, "十、"},
        {S::chinese, 0, 11, "十一、"},  {S::chinese, 0, 20, "二十、"},      {S::chinese, 0, 99, "九十九、"},
        {S::chinese, 0, 100, "100、"},  {S::simple, -2, 5, "5."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hierarchicalNumeralWithSuffix({}, c.style, c.depth, c.n), c.expected) << c.n;
}

TEST(ListNumbering, BulletDepthIsRelativeToItsRun)
{
    const auto doc = outline({"u2", "u3", "u4", "p", "u1", "u0"});
    const int expected[] = {0, 1, 2, 0, 0, 0};
    const int got[] = {computeRelativeUnorderedIndent(doc, "n0"), computeRelativeUnorderedIndent(doc, "n1"),
                       computeRelativeUnorderedIndent(doc, "n2"), computeRelativeUnorderedIndent(doc, "n3"),
                       computeRelativeUnorderedIndent(doc, "n4"), computeRelativeUnorderedIndent(doc, "n5")};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(got[i], expected[i]) << i;
    EXPECT_EQ(computeOrderedOrdinal(doc, "missing"), 1);
}

TEST(ListNumbering, SettingsTextsPickTheirValues)
{
    EXPECT_EQ(orderedListHierarchyStyleFromText("outline"), OrderedListHierarchyStyle::outline);
    EXPECT_EQ(orderedListHierarchyStyleFromText("Outline"), OrderedListHierarchyStyle::simple);
    EXPECT_EQ(listBreakBehaviorFromText("anyNonList"), ListBreakBehavior::anyNonList);
    EXPECT_EQ(listBreakBehaviorFromText(""), ListBreakBehavior::headingOnly);
}
