#include "floating_test_host.h"
#include "widgets/rich_editor/floating/formula_at_caret.h"
#include "widgets/rich_editor/floating/formula_preview.h"

#include <QLabel>
#include <QTest>

#include <QApplication>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <gtest/gtest.h>

using namespace zn;
using zn::test::FloatingHost;

TEST(FormulaPreview, FindsTheFormulaAroundTheCaret)
{
    MutableDocument doc({std::make_shared<ParagraphNode>(QStringLiteral("a"), AttributedText(QStringLiteral("a $x^2$ b"))),
                         std::make_shared<ParagraphNode>(QStringLiteral("d"), AttributedText(QStringLiteral("$$\\frac{1}{2}$$"))),
                         std::make_shared<ParagraphNode>(QStringLiteral("m"), AttributedText(QStringLiteral("$5 and $6"))),
                         std::make_shared<ParagraphNode>(QStringLiteral("s"), AttributedText(QStringLiteral("$ $")))});
    auto at = [&](const QString& id, int o) {
        return formulaAtSelection(doc, DocumentSelection::collapsed(DocumentPosition::text(id, o)));
    };
    struct Case {
        QString id;
        int offset;
        std::optional<FormulaAtCaret> want;
    };
    const FormulaAtCaret x2{QStringLiteral("x^2"), false};
    const std::vector<Case> cases{
        {QStringLiteral("a"), 2, x2},
        {QStringLiteral("a"), 5, x2},
        {QStringLiteral("a"), 7, x2},
        {QStringLiteral("a"), 8, std::nullopt},
        {QStringLiteral("d"), 2, FormulaAtCaret{QStringLiteral("\\frac{1}{2}"), true}},
        {QStringLiteral("d"), 1, std::nullopt},
        {QStringLiteral("m"), 1, FormulaAtCaret{QStringLiteral("5 and "), false}},
        {QStringLiteral("s"), 1, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(at(c.id, c.offset), c.want) << c.id.toStdString() << " " << c.offset;
    // A selection across two paragraphs has no formula.
    EXPECT_FALSE(formulaAtSelection(doc, DocumentSelection{DocumentPosition::text(QStringLiteral("a"), 3),
                                                           DocumentPosition::text(QStringLiteral("d"), 3)}));
}

TEST(FormulaPreview, FollowsTheCaretHidesTheToolbarAndZooms)
{
    FloatingHost h(QStringLiteral("Formula goes here\n\nPlain text line\n"));
    // The formula as typed source text (the reader would typeset "$...$" in place).
    const QString id = h.idWithText(QStringLiteral("Formula goes here"));
    ASSERT_FALSE(id.isEmpty());
    h.editor->session().editor().execute(std::make_shared<ReplaceNodeRequest>(
        id, std::make_shared<ParagraphNode>(id, AttributedText(QStringLiteral("Area is $x^2$ here")))));
    h.settle();
    ASSERT_EQ(h.node(id)->text().toPlainText(), QStringLiteral("Area is $x^2$ here"));
    h.select(id, 10, 10);
    h.settle();
    FormulaPreview* preview = h.tools().formulaPreview();
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->source(), QStringLiteral("x^2"));
    EXPECT_FALSE(preview->body()->pixmap().isNull()) << "typeset, not shown as source";
    // Selecting text in the formula shows no toolbar while the preview is up.
    h.selectSettled(id, 9, 11);
    EXPECT_FALSE(h.toolbar().isShown());
    // Ctrl+wheel zooms within 0.6 .. 4.
    for (int i = 0; i < 3; ++i)
        preview->zoomStep(true);
    EXPECT_NEAR(preview->zoom(), 1.331, 1e-9);
    for (int i = 0; i < 20; ++i)
        preview->zoomStep(true);
    EXPECT_DOUBLE_EQ(preview->zoom(), FormulaPreview::kMaxZoom);
    // A touchpad pinch scales by the gesture's step; a jitter under 0.005 does nothing.
    auto pinch = [&](double value) {
        QNativeGestureEvent e(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, QPointF(10, 10),
                              QPointF(10, 10), QPointF(10, 10), value, QPointF());
        QApplication::sendEvent(preview, &e);
    };
    pinch(-0.5);
    EXPECT_NEAR(preview->zoom(), 2.0, 1e-9);
    pinch(0.004);
    EXPECT_NEAR(preview->zoom(), 2.0, 1e-9);
    for (int i = 0; i < 5; ++i)
        pinch(-0.5);
    EXPECT_DOUBLE_EQ(preview->zoom(), FormulaPreview::kMinZoom);
    // Leaving the formula closes an unpinned preview; a pinned one stays.
    h.select(id, 1, 1);
    h.settle();
    EXPECT_FALSE(h.tools().formulaPreview());
    h.select(id, 10, 10);
    h.settle();
    ASSERT_TRUE(h.tools().formulaPreview());
    h.tools().formulaPreview()->setPinned(true);
    const QString plain = h.idWithText(QStringLiteral("Plain text line"));
    h.select(plain, 2, 2);
    h.settle();
    ASSERT_TRUE(h.tools().formulaPreview());
    EXPECT_TRUE(h.tools().formulaPreview()->isVisible());
}
