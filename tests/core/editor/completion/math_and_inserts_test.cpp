#include "../ops/ops_fixture.h"
#include "core/editor/codec/json_variant.h"
#include "core/editor/kx_collapsible_block_node.h"
#include "core/editor/kx_table_node.h"
#include "core/editor/ops/embedded_inserts.h"
#include "core/editor/ops/math_ops.h"

#include <QUuid>

using namespace zn;
using namespace zn::test;

namespace {

QString insertedKinds(const MutableDocument& doc)
{
    QStringList out;
    for (const auto& n : doc.nodes()) {
        const QString kx = n->metadata().string(node_keys::kxBlockType);
        out << (kx.isEmpty() ? n->nodeType() : kx);
    }
    return out.join(' ');
}

TEST(MathOps, InlineInputLosesOnePairOfDelimitersAndLineBreaks)
{
    const std::pair<QString, QString> cases[] = {
        {"$x^2$", "x^2"},   {"$$a+b$$", "a+b"}, {"\\(y\\)", "y"}, {"$", "$"},
        {"$$", ""},         {"   ", " "},       {"a\r\nb", "a b"}, {" $ z $ ", " z "},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(MathOps::cleanInlineInput(in), out) << in.toStdString();
}

TEST(MathOps, InlineFormulaReplacesTheSelectionAndCanBeEditedAndRemoved)
{
    AttributedText t("ab cd");
    t.addAttribution(named("bold"), 4, 4);
    OpsSession s({std::make_shared<ParagraphNode>("a", t), p("b", "x")});
    s.select("a", 1, "a", 3);
    MathOps(*s.ops).insertMathInlineAtCaret("$x$");
    const auto a = s.text("a");
    EXPECT_EQ(a->text().toPlainText(), QString("a") + QChar(0xFFFC) + "cd");
    auto ph = std::dynamic_pointer_cast<const InlineMathPlaceholder>(a->text().placeholderAt(1));
    ASSERT_TRUE(ph);
    EXPECT_EQ(ph->latex(), "x");
    EXPECT_EQ(s.composer.selection()->extent, DocumentPosition::text("a", 2));
    EXPECT_EQ(s.snapshots.back(), "insertMathInline");
    MathOps(*s.ops).replaceInlineMathPlaceholderContent(1, "y^2", "a");
    EXPECT_EQ(std::dynamic_pointer_cast<const InlineMathPlaceholder>(s.text("a")->text().placeholderAt(1))->latex(), "y^2");
    MathOps(*s.ops).replaceInlineMathPlaceholderContent(1, "", "a"); // empty removes the position
    EXPECT_EQ(s.text("a")->text().toPlainText(), "acd");
    EXPECT_TRUE(s.has("a", 2, "bold"));
    // Across two blocks nothing is inserted.
    s.select("a", 0, "b", 1);
    MathOps(*s.ops).insertMathInlineAtCaret("z");
    EXPECT_EQ(s.text("a")->text().toPlainText(), "acd");
}

TEST(MathOps, BlockFormulasInsertConvertAndComeBackInline)
{
    OpsSession s({p("a", "middle"), p("z", "after")});
    s.caret("a", 3);
    MathOps math(*s.ops);
    math.insertMathBlockNodeAtCaret("");
    EXPECT_EQ(insertedKinds(s.doc), "paragraph math_block paragraph paragraph");
    const QString blockId = s.doc.nodeAt(1)->id();
    EXPECT_EQ(s.text(blockId)->text().toPlainText(), QString(QChar(0x200B)));
    EXPECT_EQ(s.composer.selection()->extent.nodeId, s.doc.nodeAt(2)->id()); // the new line below
    EXPECT_EQ(s.text("a")->text().toPlainText(), "middle");                   // not split
    math.replaceBlockMathContent("\\sum x", blockId);
    EXPECT_EQ(s.text(blockId)->text().toPlainText(), "\\sum x");
    EXPECT_EQ(s.doc.indexOf(blockId), 1);
    math.convertBlockMathToInline("\\sum x", blockId);
    EXPECT_FALSE(s.doc.contains(blockId));
    const auto a = s.text("a");
    ASSERT_EQ(a->text().length(), 7); // at the end of the paragraph above
    EXPECT_TRUE(std::dynamic_pointer_cast<const InlineMathPlaceholder>(a->text().placeholderAt(6)));
    // And back to a block: the position leaves the line, the block follows it.
    math.convertInlinePlaceholderToBlock(6, "\\sum x", "a");
    EXPECT_EQ(s.text("a")->text().toPlainText(), "middle");
    EXPECT_TRUE(MathOps::isMathBlock(*s.doc.nodeAt(1)));
    // With no text block around it a block formula stays a block.
    OpsSession lone({p("m", "E=mc^2", NodeMetadata{{node_keys::kxBlockType, QString("math_block")}})});
    MathOps(*lone.ops).convertBlockMathToInline("E=mc^2", "m");
    EXPECT_TRUE(lone.doc.contains("m"));
}

TEST(EmbeddedInserts, BlocksGoAfterTheCaretsBlockWithALineBelow)
{
    OpsSession s({p("a", "some text")});
    s.caret("a", 4);
    EmbeddedInserts ins(*s.ops);
    ins.insertCanvasBlock();
    EXPECT_EQ(insertedKinds(s.doc), "paragraph canvas paragraph");
    EXPECT_EQ(s.text("a")->text().toPlainText(), "some text");
    EXPECT_EQ(s.composer.selection()->extent.nodeId, s.doc.nodeAt(2)->id());
    EXPECT_EQ(s.drafts.back(), "insertCanvasBlock");
    ins.insertDiagramBlock();
    EXPECT_EQ(s.text(s.doc.nodeAt(3)->id())->text().toPlainText(), "graph TD\n    A[Start] --> B[End]");
    EXPECT_EQ(QUuid::fromString(s.doc.nodeAt(3)->id()).version(), QUuid::Random);
    ins.insertHrBlock();
    EXPECT_TRUE(insertedKinds(s.doc).contains("hr"));
    ins.insertFoldMarker();
    EXPECT_TRUE(insertedKinds(s.doc).contains("collapsible")) << insertedKinds(s.doc).toStdString();
}

TEST(EmbeddedInserts, TableReplacesAnEmptyLineAndIsAtLeastOneByOne)
{
    OpsSession s({p("a", "text"), p("e", QString(QChar(0x200B)))});
    s.caret("e", 0);
    EmbeddedInserts(*s.ops).insertTable(0, 0);
    ASSERT_EQ(s.doc.nodeCount(), 3);
    const auto table = std::dynamic_pointer_cast<const KXTableNode>(s.doc.nodeAt(1));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->colCount(), 1);
    EXPECT_EQ(s.composer.selection()->extent.nodeId, s.doc.nodeAt(2)->id());
    EXPECT_EQ(s.snapshots.front(), "insert_table");
}

TEST(EmbeddedInserts, DrawingSizeFollowsTheContentWidthAndWindowShape)
{
    struct Case {
        std::optional<double> width;
        bool portrait;
        double w, h;
    } cases[] = {{800.0, false, 800, 600}, {std::nullopt, false, 2000, 1500}, {std::nullopt, true, 1500, 2000}};
    for (const auto& c : cases) {
        OpsSession s({p("a", "x")});
        s.caret("a", 1);
        InkCanvasContext ctx;
        ctx.contentWidth = c.width;
        ctx.portraitWindow = c.portrait;
        ctx.paperStyle = "weird";
        EmbeddedInserts(*s.ops).insertInkCanvasBlock(ctx);
        const auto attrs = variantJsonObject(s.doc.nodeAt(1)->metadata().value("kxInkCanvasAttrs"));
        ASSERT_TRUE(attrs);
        EXPECT_EQ((*attrs)["width"].get<double>(), c.w);
        EXPECT_EQ((*attrs)["height"].get<double>(), c.h);
        EXPECT_EQ((*attrs)["paper_style"], "dotgrid");
    }
    OpsSession none({p("a", "x")});
    none.caret("a", 1);
    InkCanvasContext off;
    off.inkStorageAvailable = false;
    EmbeddedInserts(*none.ops).insertInkCanvasBlock(off);
    EXPECT_EQ(none.doc.nodeCount(), 1);
}

TEST(EmbeddedInserts, TaskSkeletonReplacesAnEmptyBodyOnce)
{
    OpsSession s({p("e", QString(QChar(0x200B)))});
    EmbeddedInserts(*s.ops).appendTodoSkeleton();
    EXPECT_EQ(insertedKinds(s.doc).left(14), "task task task");
    const int count = s.doc.nodeCount();
    EmbeddedInserts(*s.ops).appendTodoSkeleton(); // a task already there: nothing
    EXPECT_EQ(s.doc.nodeCount(), count);
    OpsSession t({p("a", "words")});
    EmbeddedInserts(*t.ops).appendTodoSkeleton();
    EXPECT_TRUE(insertedKinds(t.doc).startsWith("paragraph task task task"));
}

} // namespace
