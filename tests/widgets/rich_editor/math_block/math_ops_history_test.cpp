// The history steps of formula conversions, on the editing operations alone.
#include "../../../core/editor/ops/ops_fixture.h"
#include "core/editor/ops/math_ops.h"

#include <QSet>

using namespace zn;
using namespace zn::test;

namespace {

TEST(MathOps, EachConversionRecordsOnlyItsOwnStep)
{
    OpsSession s({p("a", "x = "), p("z", "after")});
    s.caret("a", 4);
    MathOps math(*s.ops);
    math.insertMathInlineAtCaret("\\alpha");
    auto before = s.snapshots.size();
    math.convertInlinePlaceholderToBlock(4, "\\alpha", "a");
    // No step of its own for the removed inline formula: undo never stops half way.
    const QStringList toBlock = s.snapshots.mid(before);
    EXPECT_FALSE(toBlock.contains("editMathInlinePH")) << toBlock.join(',').toStdString();
    EXPECT_EQ(toBlock.front(), "convertToMathBlock"); // taken before the change
    const QString blockId = s.doc.nodeAt(1)->id();
    before = s.snapshots.size();
    math.convertBlockMathToInline("\\alpha", blockId);
    const QStringList toInline = s.snapshots.mid(before);
    EXPECT_EQ(toInline.front(), "insertMathInline");
    EXPECT_EQ(QSet<QString>(toInline.begin(), toInline.end()).size(), 1);
}

} // namespace
