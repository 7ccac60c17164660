// Block formulas in a hosted rich editor: drawn typeset, opened in the formula editor by a
// click, edited or switched to inline and back, each change one undo step.
#include "../floating/floating_test_host.h"
#include "core/editor/ops/math_ops.h"
#include "support/test_support.h"
#include "widgets/chrome/chrome_test_util.h"
#include "widgets/rich_doc_editor/blocks/math_block_surface.h"
#include "widgets/rich_editor/math/math_edit_dialog.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace zn;
using zn::test::FloatingHost;

namespace {

const QString kMathBlockNote = QStringLiteral("Before\n\n$$\n\\frac{a}{b} + \\sum_{i=1}^{n} x_i^2\n$$\n\nAfter\n");

QString mathBlockIdOf(FloatingHost& host)
{
    for (const auto& n : host.doc().nodes())
        if (MathOps::isMathBlock(*n))
            return n->id();
    return {};
}

QString mathBlockPlain(FloatingHost& host, const QString& id)
{
    const TextNode* n = host.node(id);
    return n ? n->text().toPlainText() : QString();
}

MathBlockSurface* mathSurface(FloatingHost& host, const QString& id)
{
    return dynamic_cast<MathBlockSurface*>(host.view().component(id));
}

MathEditDialog* waitForMathDialog(FloatingHost& host)
{
    MathEditDialog* dialog = nullptr;
    for (int i = 0; i < 50 && !dialog; ++i) {
        FloatingHost::settle();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<MathEditDialog*>(w); d && d->isVisible())
                dialog = d;
        for (QDialog* d : host.window.findChildren<QDialog*>())
            if (!dialog && d->isVisible())
                dialog = dynamic_cast<MathEditDialog*>(d);
    }
    return dialog;
}

// A plain click in the middle of the typeset formula.
void clickFormula(FloatingHost& host, const QString& id)
{
    MathBlockSurface* s = mathSurface(host, id);
    ASSERT_NE(s, nullptr);
    const auto box = host.view().nodeRect(id);
    ASSERT_TRUE(box.has_value());
    const QPointF docPoint = box->topLeft() + s->contentRect().center();
    QTest::mouseClick(host.view().viewport(), Qt::LeftButton, Qt::NoModifier,
                      host.view().documentToViewport(docPoint).toPoint());
}

void chooseMode(MathEditDialog* dialog, const QString& label)
{
    for (auto* b : dialog->findChildren<QPushButton*>())
        if (b->text() == label) {
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    ADD_FAILURE() << "no button " << label.toStdString();
}

void insertFrom(MathEditDialog* dialog)
{
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("mathInsert"));
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
}

// Undo as the pane's undo command gives it, through the host controller.
void undoInEditor(FloatingHost& host)
{
    ASSERT_TRUE(host.controller.undoState().canUndo);
    host.controller.undo();
    for (int i = 0; i < 4; ++i)
        FloatingHost::settle();
}

TEST(MathBlockWidget, BlockFormulasAreTypesetAndABrokenOneShowsItsSource)
{
    for (const bool dark : {false, true}) {
        RichDocEditorSettings settings;
        if (dark)
            settings.paperColorHex = QStringLiteral("#1E1F22");
        FloatingHost host(kMathBlockNote + QStringLiteral("\n$$\n\\frac{a\n$$\n"), settings, {720, 420});
        test::applyTheme(&host.window, dark);
        FloatingHost::settle();
        std::vector<QString> ids;
        for (const auto& n : host.doc().nodes())
            if (MathOps::isMathBlock(*n))
                ids.push_back(n->id());
        ASSERT_EQ(ids.size(), 2u);
        MathBlockSurface* good = mathSurface(host, ids[0]);
        MathBlockSurface* bad = mathSurface(host, ids[1]);
        ASSERT_NE(good, nullptr);
        ASSERT_NE(bad, nullptr);
        EXPECT_TRUE(good->typeset());
        EXPECT_FALSE(bad->typeset());
        // Display style: the fraction stands taller than one line of body text.
        EXPECT_GT(good->contentRect().height(), 30);
        EXPECT_TRUE(host.window.grab().save(
            test::artifactPath(dark ? QStringLiteral("math_block_dark.png") : QStringLiteral("math_block_light.png"))));
    }
}

TEST(MathBlockWidget, ClickingAFormulaEditsItInPlaceAsOneUndoStep)
{
    FloatingHost host(kMathBlockNote);
    const QString id = mathBlockIdOf(host);
    ASSERT_FALSE(id.isEmpty());
    const QString original = mathBlockPlain(host, id);
    const int place = host.doc().indexOf(id);
    clickFormula(host, id);
    MathEditDialog* dialog = waitForMathDialog(host);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->blockMode());
    EXPECT_EQ(dialog->editor()->toPlainText(), original);
    dialog->editor()->selectAll();
    QTest::keyClicks(dialog->editor(), QStringLiteral("E = mc^2"));
    insertFrom(dialog);
    for (int i = 0; i < 4; ++i)
        FloatingHost::settle();
    EXPECT_EQ(mathBlockIdOf(host), id); // same block, same place
    EXPECT_EQ(host.doc().indexOf(id), place);
    EXPECT_EQ(mathBlockPlain(host, id), QStringLiteral("E = mc^2"));
    undoInEditor(host);
    EXPECT_EQ(mathBlockPlain(host, id), original);
}

TEST(MathBlockWidget, SwitchingToInlineAndBackMovesTheFormulaEachOneUndoStep)
{
    FloatingHost host(kMathBlockNote);
    const QString id = mathBlockIdOf(host);
    const QString before = host.idWithText(QStringLiteral("Before"));
    ASSERT_FALSE(id.isEmpty());
    ASSERT_FALSE(before.isEmpty());
    const int nodes = host.doc().nodeCount();

    // Block to inline: the formula joins the end of the paragraph above.
    clickFormula(host, id);
    MathEditDialog* dialog = waitForMathDialog(host);
    ASSERT_NE(dialog, nullptr);
    chooseMode(dialog, QStringLiteral("Inline"));
    insertFrom(dialog);
    for (int i = 0; i < 4; ++i)
        FloatingHost::settle();
    EXPECT_TRUE(mathBlockIdOf(host).isEmpty());
    const TextNode* para = host.node(before);
    ASSERT_NE(para, nullptr);
    ASSERT_EQ(para->text().length(), 7);
    const auto ph = std::dynamic_pointer_cast<const InlineMathPlaceholder>(para->text().placeholderAt(6));
    ASSERT_TRUE(ph);
    EXPECT_TRUE(ph->latex().contains(QStringLiteral("\\frac{a}{b}")));
    undoInEditor(host);
    EXPECT_EQ(mathBlockIdOf(host), id);
    EXPECT_EQ(host.node(before)->text().toPlainText(), QStringLiteral("Before"));
    EXPECT_EQ(host.doc().nodeCount(), nodes);

    // Inline to block: an inline formula opened by two quick clicks, switched to block.
    FloatingHost inlineHost(QStringLiteral("Energy $E=mc^2$ here\n\nNext\n"));
    QString line;
    for (const auto& n : inlineHost.doc().nodes())
        if (const auto* tn = dynamic_cast<const TextNode*>(n.get()); tn && tn->text().toPlainText().startsWith(QLatin1String("Energy")))
            line = n->id();
    ASSERT_FALSE(line.isEmpty());
    const TextNode* t = inlineHost.node(line);
    ASSERT_NE(t, nullptr);
    const int at = int(t->text().toPlainText().indexOf(AttributedText::kPlaceholderChar));
    ASSERT_GE(at, 0);
    const QPoint p = inlineHost.charCenter(line, at);
    // A click beside the formula, then a second one in the same line within 400 ms.
    QTest::mouseClick(inlineHost.view().viewport(), Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseClick(inlineHost.view().viewport(), Qt::LeftButton, Qt::NoModifier, inlineHost.charCenter(line, 1));
    dialog = waitForMathDialog(inlineHost);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->blockMode());
    chooseMode(dialog, QStringLiteral("Block"));
    insertFrom(dialog);
    for (int i = 0; i < 4; ++i)
        FloatingHost::settle();
    const QString block = mathBlockIdOf(inlineHost);
    ASSERT_FALSE(block.isEmpty());
    EXPECT_EQ(inlineHost.doc().indexOf(block), inlineHost.doc().indexOf(line) + 1); // directly below its line
    EXPECT_FALSE(inlineHost.node(line)->text().toPlainText().contains(AttributedText::kPlaceholderChar));
    undoInEditor(inlineHost);
    EXPECT_TRUE(mathBlockIdOf(inlineHost).isEmpty());
    EXPECT_TRUE(inlineHost.node(line)->text().toPlainText().contains(AttributedText::kPlaceholderChar));
}

} // namespace
