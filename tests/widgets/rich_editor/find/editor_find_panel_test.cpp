// Find and replace and block moves in a rich editor, through its keys and the panel's
// controls as a user uses them.
#include "core/editor/snapshot_undo_history.h"
#include "support/test_support.h"
#include "utils/clock.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/find/editor_find_controller.h"
#include "widgets/rich_editor/find/find_replace_panel.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/rich_editor/wys_controller.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace zn;

namespace {

void findSettle(int rounds = 5)
{
    for (int i = 0; i < rounds; ++i)
        QApplication::processEvents();
}

// One editor in a plain window, on a clock the test steps.
struct FindEditorHost {
    ManualClock clock;
    WysController controller;
    QWidget window;
    RichDocEditor* editor = nullptr;

    explicit FindEditorHost(const QString& markdown)
    {
        RichDocEditorConfig config;
        config.settings.markdown = markdown;
        config.controller = &controller;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        editor = new RichDocEditor(std::move(config), &window, clock, clock);
        layout->addWidget(editor, 1);
        window.resize(760, 460);
        window.show();
        QApplication::setActiveWindow(&window);
        findSettle();
        editor->ensureFocus();
        findSettle();
    }
    DocumentView* view() const { return editor->view(); }
    MutableDocument& doc() const { return editor->session().document(); }
    QStringList texts() const
    {
        QStringList out;
        for (const auto& n : doc().nodes())
            if (const auto* t = dynamic_cast<const TextNode*>(n.get()); t && !isVirtualNodeId(n->id()))
                out << t->text().toPlainText();
        return out;
    }
    FindReplacePanel* panel() const
    {
        auto* c = EditorFindController::existing(*editor);
        return c ? c->panel() : nullptr;
    }
};

TEST(EditorFindPanel, KeysOpenThePanelSearchStepAndReplace)
{
    FindEditorHost host(QStringLiteral("The cat sat.\n\nA concat of cat_1 and cat.\n\nNo match here.\n"));
    QTest::keyClick(host.view(), Qt::Key_F, Qt::ControlModifier);
    findSettle();
    FindReplacePanel* panel = host.panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->replaceField()->isVisible());
    EXPECT_TRUE(panel->findField()->hasFocus());
    EXPECT_EQ(panel->counter()->text(), "0/0");
    // A search per keystroke.
    QTest::keyClicks(panel->findField(), QStringLiteral("cat"));
    findSettle();
    EXPECT_EQ(panel->counter()->text(), "1/4");
    const auto& sel = host.editor->session().composer().selection();
    ASSERT_TRUE(sel);
    EXPECT_EQ(sel->base.textOffset(), 4);
    // Enter and F3 step, Shift+F3 steps back, wrapping.
    QTest::keyClick(panel->findField(), Qt::Key_Return);
    EXPECT_EQ(panel->counter()->text(), "2/4");
    QTest::keyClick(panel->findField(), Qt::Key_F3);
    QTest::keyClick(panel->findField(), Qt::Key_F3);
    QTest::keyClick(panel->findField(), Qt::Key_F3);
    EXPECT_EQ(panel->counter()->text(), "1/4");
    QTest::keyClick(panel->findField(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(panel->counter()->text(), "4/4");
    // Whole word drops "concat" and "cat_1".
    QTest::mouseClick(panel->wholeWordChip(), Qt::LeftButton);
    EXPECT_TRUE(panel->wholeWordChip()->isChecked());
    EXPECT_EQ(panel->counter()->text(), "1/2");
    // A broken expression shows its error until the next valid query.
    QTest::mouseClick(panel->regexChip(), Qt::LeftButton);
    QTest::keyClicks(panel->findField(), QStringLiteral("("));
    EXPECT_EQ(panel->counter()->text(), "0/0");
    EXPECT_TRUE(panel->errorLabel()->isVisible());
    EXPECT_TRUE(panel->errorLabel()->text().startsWith("Regex error: ")) << panel->errorLabel()->text().toStdString();
    QTest::keyClick(panel->findField(), Qt::Key_Backspace);
    EXPECT_FALSE(panel->errorLabel()->isVisible());
    QTest::mouseClick(panel->regexChip(), Qt::LeftButton);

    // Ctrl+H shows the replace row; the toggle's tooltip now names Find.
    QTest::keyClick(panel->findField(), Qt::Key_H, Qt::ControlModifier);
    findSettle();
    ASSERT_TRUE(panel->replaceField()->isVisible());
    EXPECT_EQ(panel->replaceToggle()->toolTip(), "Find (Ctrl+F)");
    QTest::keyClicks(panel->replaceField(), QStringLiteral("dog"));
    // Enter in the replacement field replaces the current match and moves on.
    QTest::keyClick(panel->replaceField(), Qt::Key_Return);
    EXPECT_EQ(host.texts()[0], "The dog sat.");
    EXPECT_EQ(panel->counter()->text(), "1/1");

    // Screenshots of the open panel in both themes.
    panel->findField()->setFocus();
    findSettle(10);
    EXPECT_TRUE(host.window.grab().save(test::artifactPath(QStringLiteral("find_panel_light.png"))));
    QPalette dark = host.window.palette();
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1f, 0x22));
    dark.setColor(QPalette::Window, QColor(0x1e, 0x1f, 0x22));
    dark.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xe8));
    dark.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xe8));
    host.window.setPalette(dark);
    EditorFindController::of(*host.editor).openFindPanel(true);
    findSettle(10);
    EXPECT_TRUE(host.window.grab().save(test::artifactPath(QStringLiteral("find_panel_dark.png"))));

    // Replace All, then one undo brings the text back.
    QTest::mouseClick(panel->replaceAllButton(), Qt::LeftButton);
    EXPECT_EQ(host.texts()[1], "A concat of cat_1 and dog.");
    EXPECT_EQ(panel->counter()->text(), "0/0");
    ASSERT_TRUE(host.editor->undo());
    EXPECT_EQ(host.texts()[1], "A concat of cat_1 and cat.");

    // Escape closes the panel and keeps the options.
    QTest::keyClick(panel->findField(), Qt::Key_Escape);
    findSettle();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(EditorFindController::of(*host.editor).engine().options().wholeWord);
}

TEST(EditorFindPanel, SelectedWordBecomesTheQueryAndEscapeInTheEditorCloses)
{
    FindEditorHost host(QStringLiteral("alpha beta gamma\n\nbeta again\n"));
    const QString first = host.doc().nodeAt(0)->id();
    host.editor->session().composer().setSelectionWithReason(
        DocumentSelection{DocumentPosition::text(first, 6), DocumentPosition::text(first, 10)});
    QTest::keyClick(host.view(), Qt::Key_H, Qt::ControlModifier);
    findSettle();
    FindReplacePanel* panel = host.panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->findField()->text(), "beta");
    EXPECT_EQ(panel->findField()->selectedText(), "beta");
    EXPECT_TRUE(panel->replaceField()->isVisible());
    EXPECT_EQ(panel->counter()->text(), "1/2");
    // Dragging the grip moves the panel; reopening puts it back.
    const QPoint home = panel->pos();
    QTest::mousePress(panel->grip(), Qt::LeftButton, {}, QPoint(4, 4));
    QMouseEvent move(QEvent::MouseMove, QPointF(4, 4), panel->grip()->mapToGlobal(QPointF(-36, 24)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel->grip(), &move);
    QTest::mouseRelease(panel->grip(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_NE(panel->pos(), home);
    host.editor->ensureFocus();
    findSettle();
    QTest::keyClick(host.view(), Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
    QTest::keyClick(host.view(), Qt::Key_F, Qt::ControlModifier);
    findSettle();
    EXPECT_EQ(panel->pos(), home);
    EXPECT_FALSE(panel->replaceField()->isVisible());
}

TEST(EditorFindPanel, CatastrophicExpressionShowsTooComplexAndTheEditorStaysResponsive)
{
    FindEditorHost host(QString(3000, QLatin1Char('a')) + QStringLiteral("b\n"));
    auto& finder = EditorFindController::of(*host.editor);
    finder.openFindPanel(false);
    findSettle();
    FindReplacePanel* panel = finder.panel();
    QTest::mouseClick(panel->regexChip(), Qt::LeftButton);
    QElapsedTimer t;
    t.start();
    QTest::keyClicks(panel->findField(), QStringLiteral("(a+)+$"));
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(panel->counter()->text(), "0/0");
    EXPECT_TRUE(panel->errorLabel()->isVisible());
    EXPECT_EQ(panel->errorLabel()->text(), findTooComplexText());
}

TEST(EditorBlockMoves, AltArrowsMoveTheCaretBlockAndStopAtTheEnds)
{
    FindEditorHost host(QStringLiteral("one\n\ntwo\n\nthree\n"));
    const QString two = host.doc().nodeAt(1)->id();
    host.editor->session().composer().setSelectionWithReason(DocumentSelection::collapsed(DocumentPosition::text(two, 2)));
    QTest::keyClick(host.view(), Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(host.texts(), (QStringList{"two", "one", "three"}));
    EXPECT_EQ(*host.editor->session().composer().selection(), DocumentSelection::collapsed(DocumentPosition::text(two, 2)));
    QTest::keyClick(host.view(), Qt::Key_Up, Qt::AltModifier);
    findSettle();
    EXPECT_EQ(host.texts(), (QStringList{"two", "one", "three"}));
    ASSERT_NE(host.editor->toast(), nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(host.editor->toast())->text(), "Already at the top");
    // Key repeat keeps moving.
    QTest::keyPress(host.view(), Qt::Key_Down, Qt::AltModifier);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Down, Qt::AltModifier, QString(), true);
    QApplication::sendEvent(host.view(), &repeat);
    QTest::keyRelease(host.view(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(host.texts(), (QStringList{"one", "three", "two"}));
    // Alt+Shift+Up is not a move.
    QTest::keyClick(host.view(), Qt::Key_Up, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(host.texts(), (QStringList{"one", "three", "two"}));
    ASSERT_TRUE(host.editor->undo());
    ASSERT_TRUE(host.editor->undo());
    EXPECT_EQ(host.texts(), (QStringList{"two", "one", "three"}));
}

} // namespace
