#include "block_test_host.h"

#include "core/editor/default_edit_commands.h"

#include "widgets/rich_doc_editor/blocks/caption_surface.h"
#include "widgets/rich_doc_editor/blocks/code_block_surface.h"
#include "widgets/rich_doc_editor/blocks/list_item_components.h"
#include "widgets/rich_doc_editor/blocks/quote_stripe_surface.h"
#include "widgets/rich_doc_editor/blocks/rule_component.h"
#include "widgets/rich_doc_editor/blocks/typographic_paragraphs.h"

#include <gtest/gtest.h>

using namespace zn;
using zn::test::BlockHost;

namespace {

RichDocEditorSettings blockNote(const QString& markdown, const QString& listStyle = {})
{
    RichDocEditorSettings s;
    s.markdown = markdown;
    s.orderedListStyle = listStyle;
    return s;
}

QString ruleId(const BlockHost& h)
{
    for (const auto& n : h.document().nodes())
        if (isRuleParagraph(*n))
            return n->id();
    return {};
}

template <typename T>
T* componentOf(BlockHost& h, const QString& id)
{
    return dynamic_cast<T*>(h.view().component(id));
}

} // namespace

TEST(TaskBlock, ClickOnTheCheckboxTicksTheTaskAndMovesTheCaretToItsEnd)
{
    BlockHost h(blockNote(QStringLiteral("Intro line\n\n- [ ] Buy milk\n- [x] Done already\n")));
    const QString intro = h.idWithText(QStringLiteral("Intro line"));
    const QString task = h.idWithText(QStringLiteral("Buy milk"));
    ASSERT_FALSE(task.isEmpty());
    auto* c = componentOf<TaskComponent>(h, task);
    ASSERT_NE(c, nullptr);
    h.editor->session().composer().setSelectionWithReason(
        DocumentSelection::collapsed(DocumentPosition::text(intro, 2)));

    h.clickInNode(task, c->checkboxRect().center());

    const auto* node = dynamic_cast<const TaskNode*>(h.document().nodeById(task).get());
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->isComplete());
    EXPECT_EQ(h.editor->session().composer().selection(),
              DocumentSelection::collapsed(DocumentPosition::text(task, 8)));
    EXPECT_TRUE(h.editor->exportMarkdownNow(false).contains(QStringLiteral("- [x] Buy milk")));

    // A second click unticks it; a click on the text does not touch the flag.
    h.clickInNode(task, componentOf<TaskComponent>(h, task)->checkboxRect().center());
    EXPECT_FALSE(dynamic_cast<const TaskNode*>(h.document().nodeById(task).get())->isComplete());
    h.clickInNode(task, componentOf<TaskComponent>(h, task)->checkboxRect().center() + QPointF(120, 0));
    EXPECT_FALSE(dynamic_cast<const TaskNode*>(h.document().nodeById(task).get())->isComplete());
}

TEST(TaskBlock, CheckboxGrowsWithTheLineHeight)
{
    EXPECT_DOUBLE_EQ(TaskComponent::checkboxSide(10), 16);
    EXPECT_DOUBLE_EQ(TaskComponent::checkboxSide(40), 31.2);
    EXPECT_DOUBLE_EQ(TaskComponent::checkboxSide(100), 72);
}

TEST(ListBlock, NumbersFollowTheHierarchyStyleAndEdits)
{
    const QString md = QStringLiteral("1. One\n   1. Sub one\n   2. Sub two\n2. Two\n");
    BlockHost h(blockNote(md, QStringLiteral("academic")));
    auto numeral = [&](const QString& text) {
        auto* c = componentOf<ListItemComponent>(h, h.idWithText(text));
        return c ? c->numeralText() : QStringLiteral("<none>");
    };
    EXPECT_EQ(numeral("One"), "1.");
    EXPECT_EQ(numeral("Sub one"), "a)");
    EXPECT_EQ(numeral("Sub two"), "b)");
    EXPECT_EQ(numeral("Two"), "2.");

    // Deleting the first sub-item renumbers the one after it.
    h.editor->session().editor().execute(
        std::make_shared<const DeleteNodeRequest>(h.idWithText(QStringLiteral("Sub one"))));
    h.settle();
    EXPECT_EQ(numeral("Sub two"), "a)");
}

TEST(TextSurfaces, EachMarkedParagraphGetsItsSurface)
{
    const QString md = QStringLiteral(
        "Plain words\n\n---\n\n```json\n{\"a\": 1}\n```\n\n```\nno language\n```\n\n> Quoted words\n\n"
        "![photo](att://img1)\n*A caption*\n");
    BlockHost h(blockNote(md));
    EXPECT_NE(componentOf<RuleComponent>(h, ruleId(h)), nullptr);
    auto* code = componentOf<CodeBlockSurface>(h, h.idWithText(QStringLiteral("{\"a\": 1}")));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->language(), QStringLiteral("json"));
    auto* plainCode = componentOf<CodeBlockSurface>(h, h.idWithText(QStringLiteral("no language")));
    ASSERT_NE(plainCode, nullptr);
    EXPECT_FALSE(plainCode->language().has_value());
    EXPECT_NE(componentOf<QuoteStripeSurface>(h, h.idWithText(QStringLiteral("Quoted words"))), nullptr);
    auto* caption = componentOf<CaptionSurface>(h, h.idWithText(QStringLiteral("A caption")));
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->placeholder().isEmpty());
    EXPECT_EQ(componentOf<CodeBlockSurface>(h, h.idWithText(QStringLiteral("Plain words"))), nullptr);

    // A paragraph made a code block is shown by the code surface at once.
    const QString plain = h.idWithText(QStringLiteral("Plain words"));
    NodeMetadata m;
    m.setAttribution(node_keys::blockType, std::make_shared<NamedAttribution>(QStringLiteral("code_block")));
    const auto* p = dynamic_cast<const ParagraphNode*>(h.document().nodeById(plain).get());
    h.editor->session().editor().execute(std::make_shared<const ReplaceNodeRequest>(
        plain, std::make_shared<ParagraphNode>(plain, p->text(), m)));
    h.settle();
    EXPECT_NE(componentOf<CodeBlockSurface>(h, plain), nullptr);
}

TEST(RuleBlock, CaretStopsAndLineColour)
{
    BlockHost h(blockNote(QStringLiteral("Above\n\n---\n\nBelow\n")));
    const QString rule = ruleId(h);
    auto* c = componentOf<RuleComponent>(h, rule);
    ASSERT_NE(c, nullptr);
    const QSizeF size = c->size();
    EXPECT_EQ(c->positionAt(QPointF(size.width() * 0.75, 5)), NodePosition(TextNodePosition{c->textLength()}));
    EXPECT_EQ(c->positionAt(QPointF(size.width() * 0.25, 5)), NodePosition(TextNodePosition{0}));
    EXPECT_EQ(c->caretRect(TextNodePosition{5}).left(), size.width() - 1);
    EXPECT_EQ(c->caretRect(UpstreamDownstreamNodePosition::downstream()).left(), 0);

    const QColor fallback(Qt::gray);
    EXPECT_NEAR(RuleComponent::lineColorFor(QStringLiteral("#FF101010"), fallback).alphaF(), 0.55, 0.005);
    EXPECT_NEAR(RuleComponent::lineColorFor(QStringLiteral("FFFFFF"), fallback).alphaF(), 0.3, 0.005);
    EXPECT_EQ(RuleComponent::lineColorFor(QStringLiteral("12345"), fallback).rgb(), fallback.rgb());
    EXPECT_EQ(RuleComponent::verticalMargin(std::nullopt), 10);
}

TEST(TypographicParagraphs, DropCapOnTheFirstBodyParagraphAndIndentOnTheOthers)
{
    RichDocEditorSettings s = blockNote(QStringLiteral("# Title\n\n> A quote\n\nOnce upon a time there was a note that "
                                                  "ran on for a good many words.\n\nSecond paragraph.\n"));
    s.dropCapEnabled = true;
    s.firstLineIndent = true;
    BlockHost h(s);
    const QString first = h.idWithText(QStringLiteral("Once upon a time there was a note that ran on for a good many words."));
    const QString second = h.idWithText(QStringLiteral("Second paragraph."));
    auto* cap = componentOf<DropCapParagraph>(h, first);
    ASSERT_NE(cap, nullptr);
    EXPECT_EQ(cap->capText(), "O");
    EXPECT_GE(cap->size().height(), cap->capRect().bottom());
    auto* indented = componentOf<FirstLineIndentParagraph>(h, second);
    ASSERT_NE(indented, nullptr);
    EXPECT_EQ(componentOf<FirstLineIndentParagraph>(h, h.idWithText(QStringLiteral("A quote"))), nullptr);

    // The first line starts at the indent; a click left of it still lands on offset 0.
    const QRectF caret = indented->caretRect(TextNodePosition{0});
    EXPECT_NEAR(caret.left() - indented->textOrigin().x(), indented->indent(), 1.0);
    EXPECT_EQ(indented->positionAt(QPointF(1, caret.center().y())), NodePosition(TextNodePosition{0}));
    // Beside the cap the text starts after it; the hidden first letter keeps offset 0 left of it.
    EXPECT_GT(cap->caretRect(TextNodePosition{1}).left(), cap->capRect().right() - 1);
}
