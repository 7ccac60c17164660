#include "ops_fixture.h"

using namespace zn;
using namespace zn::test;

namespace {

bool isCodeBlockText(const ParagraphNode& p) { return EditingOps::isCodeBlockNode(p); }

QString kinds(const MutableDocument& doc)
{
    QStringList out;
    for (const auto& n : doc.nodes()) {
        if (auto p = std::dynamic_pointer_cast<const ParagraphNode>(n)) {
            const auto bt = p->metadata().attribution(node_keys::blockType);
            if (isCodeBlockText(*p))
                out << "CODE";
            else if (auto l = headingLevelOf(*p))
                out << QStringLiteral("H%1").arg(*l);
            else
                out << (bt && bt->id() == "blockquote" ? "Q" : "P");
        } else if (auto l = std::dynamic_pointer_cast<const ListItemNode>(n)) {
            out << (l->type() == ListItemType::ordered ? "OL" : "UL");
        } else if (auto t = std::dynamic_pointer_cast<const TaskNode>(n)) {
            out << (t->isComplete() ? "Tx" : "T");
        } else {
            out << n->nodeType();
        }
    }
    return out.join(' ');
}

} // namespace



TEST(BlockConversions, TaskToggleFlipsASingleTaskAndConvertsRanges)
{
    OpsSession s({p("a", "one"), std::make_shared<TaskNode>("t", AttributedText("two")), p("c", "three")});
    s.caret("t", 1);
    s.ops->toggleTaskNode();
    EXPECT_EQ(kinds(s.doc), "P Tx P");
    s.select("a", 1, "t", 1); // a paragraph and a task: the paragraph becomes a task
    s.ops->toggleTaskNode();
    EXPECT_EQ(kinds(s.doc), "T Tx P");
    s.ops->toggleTaskNode(); // all tasks: off
    EXPECT_EQ(kinds(s.doc), "P P P");
    s.select("a", 1, "c", 0); // reaching only the start of the third block leaves it out
    s.ops->toggleTaskNode();
    EXPECT_EQ(kinds(s.doc), "T T P");
}

TEST(BlockConversions, ListTogglesUnifyTypesThenTurnOff)
{
    OpsSession s({ListItemNode::ordered("a", AttributedText("x")), ListItemNode::unordered("b", AttributedText("y"))});
    s.doc.registries().setTaskReminder("b", TaskReminderData{1, 1});
    s.select("a", 0, "b", 1);
    s.ops->toggleOrderedListNode();
    EXPECT_EQ(kinds(s.doc), "OL OL");
    s.ops->toggleOrderedListNode();
    EXPECT_EQ(kinds(s.doc), "P P");
    // A heading loses its level and heading marks but keeps other formatting.
    AttributedText h("Head");
    h.addAttribution(named("h1_body"), 0, 3);
    h.addAttribution(named("bold"), 0, 0);
    OpsSession t({std::make_shared<ParagraphNode>("h", h, meta({{node_keys::kxHeadingLevel, 1}}))});
    t.caret("h", 2);
    t.ops->toggleUnorderedListNode();
    EXPECT_EQ(kinds(t.doc), "UL");
    EXPECT_TRUE(t.has("h", 0, "bold"));
    EXPECT_FALSE(t.has("h", 0, "h1_body"));
}

TEST(BlockConversions, QuoteToggleIncludesTheLastBlockAndConvertsLists)
{
    OpsSession s({p("a", "q1", quoteMeta()), p("b", "q2", quoteMeta()), ListItemNode::unordered("c", AttributedText("l"))});
    s.select("a", 0, "c", 0);
    s.ops->toggleBlockquoteNode();
    EXPECT_EQ(kinds(s.doc), "Q Q Q");
    s.ops->toggleBlockquoteNode();
    EXPECT_EQ(kinds(s.doc), "P P P");
}

TEST(BlockConversions, HeadingLevelsAndTasksLoseReminders)
{
    OpsSession s({std::make_shared<TaskNode>("t", AttributedText("task")), p("b", "body")});
    s.doc.registries().setTaskReminder("t", TaskReminderData{1000, 5});
    s.caret("t", 0);
    s.ops->safeHeading(2);
    EXPECT_EQ(kinds(s.doc), "H2 P");
    EXPECT_TRUE(s.has("t", 3, "h2_body"));
    EXPECT_FALSE(s.doc.registries().taskReminder("t"));
    s.ops->safeHeading(0);
    EXPECT_EQ(kinds(s.doc), "P P");
    EXPECT_FALSE(s.has("t", 0, "h2_body"));
    EXPECT_EQ(s.drafts, QStringList{"setHeadingLevel(0)"});
}

TEST(BlockConversions, AlignmentGoesToParagraphsOrTheTitle)
{
    OpsSession s({std::make_shared<NoteHeaderNode>(), p("a", "x"), ListItemNode::unordered("b", AttributedText("y"))});
    QStringList title;
    s.ops->host().setTitleAlign = [&title](const QString& v) { title << v; };
    s.composer.setSelectionWithReason(
        DocumentSelection{DocumentPosition::upstream(kVirtualHeaderId), DocumentPosition::text("b", 1)});
    s.ops->setBlockAlign("center");
    EXPECT_EQ(title, QStringList{"center"});
    EXPECT_EQ(s.doc.nodeById("a")->metadata().string(node_keys::textAlign), "center");
    s.caret("a", 0);
    s.ops->setBlockAlign("sideways");
    EXPECT_FALSE(s.doc.nodeById("a")->metadata().contains(node_keys::textAlign));
    s.composer.clearSelection();
    s.ops->setBlockAlign("right");
    EXPECT_EQ(title.last(), "right");
}

TEST(CodeBlockToggle, JoinsLinesAndSplitsThemBack)
{
    OpsSession s({p("a", "one"), p("b", ""), p("c", "three"), p("d", "after")});
    s.select("a", 1, "d", 0);
    s.ops->toggleCodeBlockNode();
    EXPECT_EQ(kinds(s.doc), "CODE P");
    EXPECT_EQ(s.text("a")->text().toPlainText(), "one\n\nthree");
    EXPECT_EQ(s.drafts, QStringList{"toggleCodeBlockOn"});
    s.caret("a", 2);
    s.ops->toggleCodeBlockNode();
    EXPECT_EQ(kinds(s.doc), "P P P P");
    EXPECT_EQ(s.text("a")->text().toPlainText(), "one");
    EXPECT_EQ(s.doc.nodeAt(1)->id().size(), 36); // a fresh UUID
    EXPECT_EQ(std::dynamic_pointer_cast<const TextNode>(s.doc.nodeAt(1))->text().toPlainText(), QString(QChar(0x200B)));
    EXPECT_EQ(s.composer.selection()->extent, DocumentPosition::text("a", 3));
    // An image in the range refuses the whole toggle.
    OpsSession t({p("a", "x"), std::make_shared<ImageNode>("i", "a.png"), p("c", "y")});
    t.select("a", 0, "c", 1);
    t.ops->toggleCodeBlockNode();
    EXPECT_EQ(kinds(t.doc), "P image P");
}

TEST(TextInsertion, SymbolsReplaceTheSelectionAndSpansFollowTheRule)
{
    OpsSession s({p("a", "hello world")});
    s.select("a", 6, "a", 11);
    s.ops->insertCharacter("→");
    EXPECT_EQ(s.text("a")->text().toPlainText(), "hello →");
    EXPECT_EQ(s.composer.selection()->extent, DocumentPosition::text("a", 7));

    struct Case {
        int at;
        bool bold;
    };
    for (const auto& c : {Case{4, false}, Case{2, true}, Case{1, false}}) {
        OpsSession t({styled("b", "abcd", named("bold"), 1, 3)}); // "bcd" bold
        t.caret("b", c.at == 4 ? 4 : c.at);
        t.ops->suppressMdPrefixAutoConvertOnce = true;
        t.ops->suppressBlockAutoConvertOnce = true;
        t.ops->insertCharacter("X");
        EXPECT_EQ(t.has("b", c.at, "bold"), c.bold) << c.at;
        EXPECT_FALSE(t.ops->suppressMdPrefixAutoConvertOnce);
        EXPECT_EQ(t.snapshots, QStringList{"_insertCharPreserveAttrs"});
    }
    // Tasks keep their state; the draft goes out at once.
    OpsSession u({std::make_shared<TaskNode>("t", AttributedText("ab"), true, 2)});
    u.caret("t", 1);
    u.ops->insertCharacter("Z");
    const auto t = u.doc.nodeAs<TaskNode>("t");
    EXPECT_EQ(t->text().toPlainText(), "aZb");
    EXPECT_TRUE(t->isComplete());
    EXPECT_EQ(t->indent(), 2);
    EXPECT_EQ(u.drafts, QStringList{"insertCharTextNode"});
    // No selection: appended to the last paragraph.
    OpsSession v({p("a", "end")});
    v.ops->insertCharacter("!");
    EXPECT_EQ(v.text("a")->text().toPlainText(), "end!");
}

TEST(FormatPainter, CopiesInlineAndBlockAndLocksOnDoublePress)
{
    const auto red = std::make_shared<KxTextColorAttribution>("F44336");
    AttributedText src("src");
    src.addAttribution(named("bold"), 0, 2);
    src.addAttribution(red, 0, 2);
    src.addAttribution(named("h2_body"), 0, 2);
    OpsSession s({std::make_shared<ParagraphNode>("s", src, meta({{node_keys::kxHeadingLevel, 2}})),
                  p("t", "target", quoteMeta()), p("u", "more")});
    s.caret("s", 1);
    EXPECT_TRUE(s.ops->toggleFormatPainter(false));
    EXPECT_TRUE(s.ops->formatPainter().armed());
    EXPECT_EQ(s.ops->formatPainter().block()->toString(), "H2");
    s.ops->applyPainterOnPointerUp(s.composer.selection()); // the source itself: nothing
    EXPECT_TRUE(s.ops->formatPainter().armed());
    s.select("t", 0, "t", 3);
    s.ops->applyPainterOnPointerUp(s.composer.selection());
    EXPECT_FALSE(s.ops->formatPainter().armed());
    EXPECT_TRUE(s.has("t", 0, "bold"));
    EXPECT_TRUE(s.text("t")->text().hasAttributionAt(2, red));
    EXPECT_FALSE(s.has("t", 4, "bold"));
    EXPECT_EQ(headingLevelOf(*s.doc.nodeAs<ParagraphNode>("t")), 2);
    EXPECT_TRUE(s.has("t", 5, "h2_body"));
    EXPECT_EQ(s.snapshots, QStringList{"formatPainterApply"});

    // Double press locks; two selections are painted; Escape-equivalent disarm ends it.
    s.caret("s", 1);
    s.ops->toggleFormatPainter(false);
    EXPECT_TRUE(s.ops->toggleFormatPainter(true));
    EXPECT_TRUE(s.ops->formatPainter().locked());
    s.select("u", 0, "u", 2);
    s.ops->applyPainterOnPointerUp(s.composer.selection());
    EXPECT_TRUE(s.ops->formatPainter().armed());
    EXPECT_FALSE(s.ops->toggleFormatPainter(true));
    EXPECT_FALSE(s.ops->formatPainter().armed());
    EXPECT_EQ(FormatPainterManager().toString(), "FormatPainterManager(armed: false, locked: false, inline: [], block: none)");
}

TEST(CaretGuards, VirtualBlocksHiddenRunsAndTrailingParagraph)
{
    AttributedText hidden("##x");
    hidden.addAttribution(named("h2_prefix"), 0, 1);
    OpsSession s({std::make_shared<NoteHeaderNode>(), std::make_shared<ParagraphNode>("a", hidden), p("b", "end"),
                  std::make_shared<NoteFooterNode>()});
    s.composer.addSelectionListener([&s] { s.ops->guardCursorAgainstHiddenZones(); });
    s.composer.setSelectionWithReason(DocumentSelection::collapsed(DocumentPosition::upstream(kVirtualHeaderId)));
    EXPECT_EQ(s.composer.selection()->extent, DocumentPosition::text("a", 0)); // no header builder
    s.composer.setSelectionWithReason(DocumentSelection::collapsed(DocumentPosition::upstream(kVirtualFooterId)));
    EXPECT_EQ(s.composer.selection()->extent, DocumentPosition::text("b", 3));
    s.caret("a", 1); // a click in the hidden run: the nearer end
    EXPECT_EQ(s.composer.selection()->extent, DocumentPosition::text("a", 2));
    s.caret("a", 0); // coming from the right: its start
    EXPECT_EQ(s.composer.selection()->extent, DocumentPosition::text("a", 0));
    s.ops->setSuppressEditorCaret(true);
    EXPECT_FALSE(s.composer.selection());
    s.ops->setSuppressEditorCaret(false);

    OpsSession t({p("a", "x"), std::make_shared<HorizontalRuleNode>("r")});
    t.ops->ensureTrailingCaretParagraph();
    ASSERT_EQ(t.doc.nodeCount(), 3);
    EXPECT_EQ(std::dynamic_pointer_cast<const TextNode>(t.doc.nodeAt(2))->text().toPlainText(), QString(QChar(0x200B)));
    OpsSession u({std::make_shared<NoteHeaderNode>(), std::make_shared<NoteFooterNode>()});
    EXPECT_FALSE(u.ops->selectAllBody());
    EXPECT_EQ(t.ops->nearestCaretParagraph(99)->id(), t.doc.nodeAt(2)->id());
}
