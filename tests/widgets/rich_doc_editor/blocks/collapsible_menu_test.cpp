// The text menu of a collapsible block's fields: its entries, its place, and cut, copy,
// paste and select all reaching the block.
#include "block_test_host.h"

#include "core/editor/kx_collapsible_block_node.h"
#include "widgets/rich_doc_editor/block_components.h"
#include "widgets/rich_doc_editor/blocks/collapsible_block_widget.h"
#include "widgets/rich_doc_editor/blocks/collapsible_field_menu.h"
#include "widgets/rich_editor/ui_events.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace zn;
using zn::test::BlockHost;

namespace {

TEST(CollapsibleFieldMenu, EntriesAndPlacement)
{
    EXPECT_EQ(collapsibleMenuActions(false, false), QStringList{"paste"});
    EXPECT_EQ(collapsibleMenuActions(false, true), (QStringList{"paste", "selectAll"}));
    EXPECT_EQ(collapsibleMenuActions(true, true), (QStringList{"cut", "copy", "paste", "selectAll"}));
    const QSizeF view(800, 600);
    // Four entries are 160 high: 100 above the bottom opens upwards, 200 above downwards.
    EXPECT_EQ(collapsibleMenuGeometry({100, 500}, view, 4), QRectF(100, 340, 220, 160));
    EXPECT_EQ(collapsibleMenuGeometry({100, 400}, view, 4), QRectF(100, 400, 220, 160));
    // Kept inside the edges; a view smaller than the menu keeps its top at 4.
    EXPECT_EQ(collapsibleMenuGeometry({790, 2}, view, 1).left(), 800 - 224);
    EXPECT_EQ(collapsibleMenuGeometry({0, 50}, QSizeF(300, 100), 4).top(), 4);
}

struct FoldMenuFixture {
    BlockHost host{[] {
        RichDocEditorSettings s;
        s.markdown = QStringLiteral("Before\n\n<details open>\n<summary>Fold title</summary>\nFirst line\n</details>\n");
        return s;
    }()};
    QString id = host.firstIdOf<KXCollapsibleBlockNode>();
    CollapsibleBlockWidget* widget()
    {
        auto* c = host.view().component(id);
        return c ? dynamic_cast<CollapsibleBlockWidget*>(c->hostedWidget()) : nullptr;
    }
    std::shared_ptr<const KXCollapsibleBlockNode> node() const
    {
        return std::dynamic_pointer_cast<const KXCollapsibleBlockNode>(host.document().nodeById(id));
    }
    // A right click as the toolkit reports it.
    static void contextClick(QWidget* w, QPoint at)
    {
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
        QApplication::sendEvent(w, &e);
    }
    static void choose(CollapsibleFieldMenu* menu, const QString& action)
    {
        const int i = int(menu->actions().indexOf(action));
        ASSERT_GE(i, 0) << action.toStdString();
        const QPoint p = menu->entryRect(i).center().toPoint();
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), menu->mapToGlobal(QPointF(p)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(menu, &release);
    }
};

TEST(CollapsibleFieldMenu, CutCopyPasteAndSelectAllReachTheBlock)
{
    FoldMenuFixture f;
    CollapsibleBlockWidget* w = f.widget();
    ASSERT_NE(w, nullptr);
    QLineEdit* title = w->titleField();
    title->setFocus(Qt::MouseFocusReason);
    title->setSelection(5, 5); // "title"
    f.contextClick(title, QPoint(10, 5));
    ASSERT_NE(w->fieldMenu(), nullptr);
    EXPECT_EQ(w->fieldMenu()->actions(), (QStringList{"cut", "copy", "paste", "selectAll"}));
    EXPECT_TRUE(f.host.view().isCaretSuppressed());
    f.choose(w->fieldMenu(), QStringLiteral("cut"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("title"));
    EXPECT_EQ(title->text(), QStringLiteral("Fold "));
    test::wait(CollapsibleBlockWidget::kCommitDelayMs + 100);
    EXPECT_EQ(f.node()->titleText().toPlainText(), QStringLiteral("Fold "));

    // Paste of two lines into the title makes one line; into the body it keeps the break.
    QApplication::clipboard()->setText(QStringLiteral("a\nb"));
    title->end(false);
    f.contextClick(title, QPoint(10, 5));
    EXPECT_EQ(w->fieldMenu()->actions(), (QStringList{"paste", "selectAll"}));
    f.choose(w->fieldMenu(), QStringLiteral("paste"));
    EXPECT_EQ(title->text(), QStringLiteral("Fold a b"));
    QTextEdit* body = w->bodyField();
    body->setFocus(Qt::MouseFocusReason);
    body->moveCursor(QTextCursor::End);
    f.contextClick(body->viewport(), QPoint(10, 5));
    ASSERT_NE(w->fieldMenu(), nullptr);
    f.choose(w->fieldMenu(), QStringLiteral("paste"));
    EXPECT_EQ(body->toPlainText(), QStringLiteral("First linea\nb"));
    f.contextClick(body->viewport(), QPoint(10, 5));
    f.choose(w->fieldMenu(), QStringLiteral("selectAll"));
    f.host.settle();
    EXPECT_EQ(body->textCursor().selectedText().size(), body->toPlainText().size());
    test::wait(CollapsibleBlockWidget::kCommitDelayMs + 100);
    EXPECT_EQ(f.node()->contentText().toPlainText(), QStringLiteral("First linea\nb"));

    // A click beside the menu closes it without acting.
    f.contextClick(title, QPoint(10, 5));
    ASSERT_NE(w->fieldMenu(), nullptr);
    QWidget* menuHost = w->fieldMenu()->parentWidget();
    QWidget* hit = menuHost->childAt(QPoint(2, 2));
    ASSERT_NE(hit, nullptr);
    test::mouseClick(hit, hit->mapFrom(menuHost, QPoint(2, 2)));
    f.host.settle();
    EXPECT_EQ(w->fieldMenu(), nullptr);
}

} // namespace
