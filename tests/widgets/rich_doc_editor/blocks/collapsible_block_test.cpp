#include "block_test_host.h"

#include "core/editor/kx_collapsible_block_node.h"
#include "widgets/rich_doc_editor/block_components.h"
#include "widgets/rich_doc_editor/blocks/collapsible_block_widget.h"
#include "widgets/rich_editor/ui_events.h"

#include <QLineEdit>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace zn;
using zn::test::BlockHost;

namespace {

struct FoldFixture {
    BlockHost host{[] {
        RichDocEditorSettings s;
        s.markdown = QStringLiteral("Before\n\n<details open>\n<summary>Fold title</summary>\nFirst line\n</details>\n\nAfter\n");
        return s;
    }()};
    QString id = host.firstIdOf<KXCollapsibleBlockNode>();

    std::shared_ptr<const KXCollapsibleBlockNode> node() const
    {
        return std::dynamic_pointer_cast<const KXCollapsibleBlockNode>(host.document().nodeById(id));
    }
    CollapsibleBlockWidget* widget()
    {
        auto* c = host.view().component(id);
        return c ? dynamic_cast<CollapsibleBlockWidget*>(c->hostedWidget()) : nullptr;
    }
    qreal height() { return host.view().nodeRect(id)->height(); }
};

} // namespace

TEST(CollapsibleBlock, ChevronFoldsAndUnfoldsByClickAndKeyboard)
{
    FoldFixture f;
    ASSERT_FALSE(f.id.isEmpty());
    CollapsibleBlockWidget* w = f.widget();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(f.node()->isExpanded());
    EXPECT_EQ(w->titleField()->text(), "Fold title");
    EXPECT_EQ(w->bodyField()->toPlainText(), "First line");
    const qreal open = f.height();

    test::mouseClick(w->chevron());
    f.host.settle();
    EXPECT_FALSE(f.node()->isExpanded());
    EXPECT_FALSE(w->bodyField()->isVisible());
    EXPECT_LT(f.height(), open);
    EXPECT_TRUE(w->titleField()->hasFocus()); // folding hands focus to the title

    // Keyboard: Space on the focused chevron unfolds; Enter in a folded title opens too.
    w->chevron()->setFocus(Qt::TabFocusReason);
    test::keyClick(w->chevron(), Qt::Key_Space, QStringLiteral(" "));
    f.host.settle();
    EXPECT_TRUE(f.node()->isExpanded());
    EXPECT_EQ(f.height(), open);
    test::mouseClick(w->chevron());
    f.host.settle();
    ASSERT_FALSE(f.node()->isExpanded());
    test::keyClick(w->titleField(), Qt::Key_Return, QStringLiteral("\r"));
    f.host.settle();
    EXPECT_TRUE(f.node()->isExpanded());
    EXPECT_TRUE(w->bodyField()->hasFocus());

}

TEST(CollapsibleBlock, TypingIsCommittedOnceAfterAPauseAndOnLeavingTheField)
{
    FoldFixture f;
    CollapsibleBlockWidget* w = f.widget();
    ASSERT_NE(w, nullptr);
    int updates = 0;
    const int listener = f.host.editor->session().editor().addListener([&](const std::vector<EditEvent>& events) {
        for (const auto& e : events)
            updates += std::holds_alternative<DocumentChange>(e) ? 1 : 0;
    });
    w->titleField()->setFocus(Qt::MouseFocusReason);
    w->titleField()->end(false);
    test::keyClicks(w->titleField(), QStringLiteral("abc"));
    EXPECT_TRUE(f.host.view().isCaretSuppressed()); // the editor's caret hides while a field is edited
    EXPECT_EQ(f.node()->titleText().toPlainText(), "Fold title");
    test::wait(CollapsibleBlockWidget::kCommitDelayMs + 150);
    EXPECT_EQ(f.node()->titleText().toPlainText(), "Fold titleabc");
    EXPECT_EQ(updates, 1);

    // The body: focus leaving commits at once, and the block grows with its text.
    const qreal before = f.height();
    w->bodyField()->setFocus(Qt::MouseFocusReason);
    w->bodyField()->moveCursor(QTextCursor::End);
    w->bodyField()->insertPlainText(QStringLiteral("\nSecond line\nThird line"));
    f.host.view().setFocus(Qt::MouseFocusReason);
    f.host.settle();
    EXPECT_EQ(f.node()->contentText().toPlainText(), "First line\nSecond line\nThird line");
    EXPECT_GT(f.height(), before);
    EXPECT_FALSE(f.host.view().isCaretSuppressed());
    EXPECT_TRUE(f.host.editor->exportMarkdownNow(false).contains(QStringLiteral("Third line")));
    f.host.editor->session().editor().removeListener(listener);
}
