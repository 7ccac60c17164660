#include "core/editor/ops/rule_block_removal.h"
#include "../../../core/editor/ops/ops_fixture.h"

using namespace zn;
using namespace zn::test;

namespace {

NodePtr ruleNode(const QString& id) { return p(id, QStringLiteral("---"), NodeMetadata{{node_keys::kxBlockType, QString("hr")}}); }

TEST(RuleBlockRemoval, TheCaretStaysBesideWhereTheRuleWas)
{
    struct Case {
        const char* name;
        std::vector<NodePtr> nodes;
        QString caretNode; // empty: a new paragraph
        int caretOffset;
    };
    const Case cases[] = {
        {"followed by a block: its start", {p("a", "above"), ruleNode("r"), p("b", "below")}, "b", 0},
        {"ending the note: the end of the block before", {p("a", "above"), ruleNode("r")}, "a", 5},
        {"before the footer: the block before", {p("a", "above"), ruleNode("r"), p(kVirtualFooterId, "")}, "a", 5},
        {"alone: a new empty paragraph", {ruleNode("r")}, "", 0},
    };
    for (const auto& c : cases) {
        OpsSession s(c.nodes);
        s.caret("r", 0);
        deleteRuleBlock(s.editor, "r");
        EXPECT_FALSE(s.doc.contains("r")) << c.name;
        const auto& sel = s.composer.selection();
        ASSERT_TRUE(sel) << c.name;
        ASSERT_TRUE(sel->isCollapsed()) << c.name;
        if (c.caretNode.isEmpty()) {
            ASSERT_EQ(s.doc.nodeCount(), 1) << c.name;
            EXPECT_EQ(sel->extent.nodeId, s.doc.nodeAt(0)->id()) << c.name;
            EXPECT_EQ(s.text(s.doc.nodeAt(0)->id())->text().toPlainText(), QString(QChar(0x200B)));
        } else {
            EXPECT_EQ(sel->extent, DocumentPosition::text(c.caretNode, c.caretOffset)) << c.name;
        }
    }
    // A rule that is already gone changes nothing.
    OpsSession s({p("a", "x")});
    deleteRuleBlock(s.editor, "missing");
    EXPECT_EQ(s.doc.nodeCount(), 1);
}

} // namespace
