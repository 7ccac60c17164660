#include "view_test_support.h"

#include "core/editor/text_style_attributions.h"

#include "widgets/rich_doc_editor/block_components.h"
#include "widgets/rich_doc_editor/text_block_component.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

using namespace zn;
using namespace zn::test;

namespace {

// A node kind of the program's own that a component shows as a hosted widget.
class EmbeddedWidgetNode : public BlockNode {
public:
    explicit EmbeddedWidgetNode(QString id) : BlockNode(std::move(id), {}) {}
    QString nodeType() const override { return QStringLiteral("testEmbedded"); }
    std::shared_ptr<DocumentNode> clone() const override { return std::make_shared<EmbeddedWidgetNode>(*this); }
};

std::shared_ptr<ComponentBuilder> lineEditBuilder()
{
    return widgetComponentBuilder(
        [](const DocumentNode& n) { return n.nodeType() == QLatin1String("testEmbedded"); },
        [](const NodePtr&, QWidget* parent) {
            auto* edit = new QLineEdit(parent);
            edit->setObjectName(QStringLiteral("embeddedEdit"));
            edit->setMinimumHeight(60);
            return edit;
        });
}

std::vector<NodePtr> manyParagraphs(int count)
{
    std::vector<NodePtr> nodes;
    for (int i = 0; i < count; ++i)
        nodes.push_back(para(QStringLiteral("p%1").arg(i),
                             QStringLiteral("Paragraph %1 with some words that may wrap when the view is narrow.").arg(i)));
    return nodes;
}

} // namespace

TEST(DocumentView, TypingEnterAndBackspaceEditTheDocument)
{
    ViewSession s({para("a", "Hello"), para("b", "World")});
    s.setCaret("a", 5);
    s.type(" there");
    EXPECT_EQ(s.text("a"), "Hello there");
    EXPECT_EQ(s.selection(), DocumentSelection::collapsed(at("a", 11)));

    s.key(Qt::Key_Left);
    s.key(Qt::Key_Left);
    s.type("X");
    EXPECT_EQ(s.text("a"), "Hello theXre");

    // Enter splits the paragraph; Backspace at the start joins it back.
    s.key(Qt::Key_Return);
    ASSERT_EQ(s.doc.nodeCount(), 3);
    const QString tail = s.doc.nodeAt(1)->id();
    EXPECT_EQ(s.text("a"), "Hello theX");
    EXPECT_EQ(s.text(tail), "re");
    EXPECT_EQ(s.selection(), DocumentSelection::collapsed(at(tail, 0)));
    s.key(Qt::Key_Backspace);
    EXPECT_EQ(s.doc.nodeCount(), 2);
    EXPECT_EQ(s.text("a"), "Hello theXre");
    EXPECT_EQ(s.selection(), DocumentSelection::collapsed(at("a", 10)));

    // Delete at the end joins the next paragraph; Ctrl+Backspace removes a word.
    s.key(Qt::Key_End);
    s.key(Qt::Key_Delete);
    EXPECT_EQ(s.text("a"), "Hello theXreWorld");
    EXPECT_EQ(s.selection(), DocumentSelection::collapsed(at("a", 12)));
    s.key(Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(s.text("a"), "Hello World");
    s.invariants();
}

TEST(DocumentView, CaretMovesAcrossBlocksAndLines)
{
    ViewSession s({para("a", "first line"), para("b", "second"), std::make_shared<HorizontalRuleNode>("hr"),
                   para("c", "third")});
    s.setCaret("a", 3);
    s.key(Qt::Key_Down);
    EXPECT_EQ(s.selection().extent.nodeId, "b");
    s.key(Qt::Key_End);
    EXPECT_EQ(s.selection().extent, at("b", 6));
    s.key(Qt::Key_Right); // onto the rule's leading edge
    EXPECT_EQ(s.selection().extent, DocumentPosition::upstream("hr"));
    s.key(Qt::Key_Right);
    EXPECT_EQ(s.selection().extent, DocumentPosition::downstream("hr"));
    s.key(Qt::Key_Right);
    EXPECT_EQ(s.selection().extent, at("c", 0));
    s.key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(s.selection().extent, at("c", 5));
    s.key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(s.selection().extent, at("a", 0));
    s.key(Qt::Key_Left); // nothing before the first position
    EXPECT_EQ(s.selection().extent, at("a", 0));
    s.key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(s.selection().extent, at("c", 5));

    // Up keeps the column it started from across a short line.
    ViewSession w({para("x", "abcdefghijklmnop"), para("y", "ab"), para("z", "abcdefghijklmnop")});
    w.setCaret("z", 12);
    w.key(Qt::Key_Up);
    EXPECT_EQ(w.selection().extent.nodeId, "y");
    EXPECT_EQ(w.selection().extent.textOffset(), 2);
    w.key(Qt::Key_Up);
    EXPECT_EQ(w.selection().extent.nodeId, "x");
    EXPECT_NEAR(w.selection().extent.textOffset(), 12, 1);
}

TEST(DocumentView, KeyboardSelectionAcrossBlocksAndReplaceByTyping)
{
    ViewSession s({para("a", "alpha"), para("b", "beta"), para("c", "gamma")});
    s.setCaret("a", 2);
    for (int i = 0; i < 3; ++i)
        s.key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(s.selection(), (DocumentSelection{at("a", 2), at("a", 5)}));
    s.key(Qt::Key_Down, Qt::ShiftModifier);
    s.key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(s.selection().base, at("a", 2));
    EXPECT_EQ(s.selection().extent.nodeId, "c");
    EXPECT_EQ(s.view->selectedText().count('\n'), 2);
    s.type("Z");
    EXPECT_EQ(s.doc.nodeCount(), 1);
    EXPECT_EQ(s.text("a"), QStringLiteral("alZ") + s.text("a").mid(3));
    EXPECT_TRUE(s.text("a").startsWith("alZ"));

    // Shift+Left after a caret move extends backwards; a plain arrow collapses.
    s.key(Qt::Key_Left, Qt::ShiftModifier);
    s.key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(s.selection(), (DocumentSelection{at("a", 3), at("a", 1)}));
    s.key(Qt::Key_Right);
    EXPECT_EQ(s.selection(), DocumentSelection::collapsed(at("a", 3)));

    // Select all, then Backspace, leaves one empty block.
    s.key(Qt::Key_A, Qt::ControlModifier);
    s.key(Qt::Key_Backspace);
    EXPECT_EQ(s.doc.nodeCount(), 1);
    EXPECT_EQ(s.text("a"), "");
    s.invariants();
}

TEST(DocumentView, HitTestingRoundTripsThroughRectangles)
{
    ViewSession s({para("h", "A heading", "header1"), para("p", "Some body text that is long enough to wrap "
                                                               "onto a second line in a narrow view, for sure."),
                   ListItemNode::ordered("l", AttributedText("item")), std::make_shared<TaskNode>("t", AttributedText("task"))},
                  {420, 600});
    for (const auto& [id, len] : std::vector<std::pair<QString, int>>{{"h", 9}, {"p", 87}, {"l", 4}, {"t", 4}}) {
        for (int offset = 0; offset <= len; ++offset) {
            const auto rect = s.view->rectForPosition(at(id, offset));
            ASSERT_TRUE(rect);
            const auto back = s.view->positionAt(rect->center());
            ASSERT_TRUE(back);
            EXPECT_EQ(back->nodeId, id);
            EXPECT_EQ(back->textOffset(), offset) << id.toStdString() << " " << offset;
        }
    }
    // Points above and below the document land on its first and last positions.
    EXPECT_EQ(s.view->positionAt({10, -50})->nodeId, "h");
    EXPECT_EQ(*s.view->positionAt({1000, s.view->documentHeight() + 100}), at("t", 4));
    // The wrapped paragraph covers two lines, and a selection over it yields one rect per line.
    const auto rects = s.view->selectionRects(DocumentSelection{at("p", 0), at("p", 87)});
    EXPECT_GE(rects.size(), 2);
    const auto nodeRect = s.view->nodeRect("p");
    for (const auto& r : rects)
        EXPECT_TRUE(nodeRect->adjusted(-1, -1, 1, 1).contains(r));
}

TEST(DocumentView, MouseClickDragDoubleTripleAndShiftClick)
{
    ViewSession s({para("a", "one two three"), para("b", "four five six")});
    s.click(s.pointOf(at("a", 4)));
    EXPECT_EQ(s.selection(), DocumentSelection::collapsed(at("a", 4)));
    EXPECT_TRUE(s.view->hasFocus());

    // Drag from a into b.
    s.mouse(QEvent::MouseButtonPress, s.pointOf(at("a", 4)));
    s.mouse(QEvent::MouseMove, s.pointOf(at("b", 9)));
    s.mouse(QEvent::MouseButtonRelease, s.pointOf(at("b", 9)));
    EXPECT_EQ(s.selection(), (DocumentSelection{at("a", 4), at("b", 9)}));
    EXPECT_EQ(s.view->selectedText(), "two three\nfour five");

    // Shift-click moves the extent and keeps the base.
    s.click(s.pointOf(at("b", 2)), Qt::ShiftModifier);
    EXPECT_EQ(s.selection(), (DocumentSelection{at("a", 4), at("b", 2)}));

    // Double click selects the word, a third click the block.
    const QPointF inTwo = s.pointOf(at("a", 5));
    s.mouse(QEvent::MouseButtonPress, inTwo);
    s.mouse(QEvent::MouseButtonRelease, inTwo);
    s.mouse(QEvent::MouseButtonDblClick, inTwo);
    s.mouse(QEvent::MouseButtonRelease, inTwo);
    EXPECT_EQ(s.selection(), (DocumentSelection{at("a", 4), at("a", 7)}));
    s.mouse(QEvent::MouseButtonPress, inTwo);
    s.mouse(QEvent::MouseButtonRelease, inTwo);
    EXPECT_EQ(s.selection(), (DocumentSelection{at("a", 0), at("a", 13)}));

    // Dragging after a double click extends by whole words.
    s.mouse(QEvent::MouseButtonPress, s.pointOf(at("b", 6)));
    s.mouse(QEvent::MouseButtonRelease, s.pointOf(at("b", 6)));
    s.mouse(QEvent::MouseButtonDblClick, s.pointOf(at("b", 6)));
    s.mouse(QEvent::MouseMove, s.pointOf(at("b", 11)));
    s.mouse(QEvent::MouseButtonRelease, s.pointOf(at("b", 11)));
    EXPECT_EQ(s.selection(), (DocumentSelection{at("b", 5), at("b", 13)}));
    s.invariants();
}

TEST(DocumentView, TaskCheckBoxPressTogglesCompletion)
{
    ViewSession s({std::make_shared<TaskNode>("t", AttributedText("buy milk"))});
    s.setCaret("t", 3);
    auto* c = static_cast<TextBlockComponent*>(s.view->component("t"));
    const QPointF box = s.view->documentToViewport(c->checkBoxRect().center() + s.view->nodeRect("t")->topLeft());
    s.click(box);
    EXPECT_TRUE(s.doc.nodeAs<TaskNode>("t")->isComplete());
    EXPECT_EQ(s.selection(), DocumentSelection::collapsed(at("t", 3))); // the press did not move the caret
    s.click(box);
    EXPECT_FALSE(s.doc.nodeAs<TaskNode>("t")->isComplete());
}

TEST(DocumentView, KeyboardChainRunsProgramActionsFirst)
{
    ViewSession s({para("a", "")});
    s.setCaret("a", 0);
    QStringList seen;
    s.view->setKeyboardActions({
        [&](EditContext&, const QKeyEvent& e) {
            if (e.type() == QEvent::KeyPress)
                seen << "first:" + e.text();
            return ExecutionInstruction::continueExecution;
        },
        [&](EditContext& c, const QKeyEvent& e) {
            if (e.type() != QEvent::KeyPress)
                return ExecutionInstruction::continueExecution;
            if (e.text() == "h") { // halted: consumed, the standard typing never sees it
                c.editor.execute(std::make_shared<InsertTextRequest>(at("a", 0), QStringLiteral("[H]"), AttributionSet{}));
                return ExecutionInstruction::haltExecution;
            }
            if (e.text() == "b")
                return ExecutionInstruction::blocked;
            return ExecutionInstruction::continueExecution;
        },
    });
    s.type("xhb");
    EXPECT_EQ(s.text("a"), "[H]x");
    EXPECT_EQ(seen, (QStringList{"first:x", "first:h", "first:b"}));

    // A blocked key is reported unhandled so it travels on to the parent.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
    QApplication::sendEvent(s.view.get(), &press);
    EXPECT_FALSE(press.isAccepted());
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_Y, Qt::NoModifier, "y");
    QApplication::sendEvent(s.view.get(), &typed);
    EXPECT_TRUE(typed.isAccepted());
}

TEST(DocumentView, TypingStylesFollowTheCaret)
{
    AttributedText t("plain bold");
    t.addAttribution(NamedAttribution::get("bold"), 6, 9);
    ViewSession s({std::make_shared<ParagraphNode>("a", t)});
    s.setCaret("a", 10);
    s.type("er");
    auto text = s.doc.nodeAs<TextNode>("a")->text();
    EXPECT_TRUE(text.hasAttributionAt(11, NamedAttribution::get("bold")));
    s.setCaret("a", 5);
    s.type("!");
    EXPECT_FALSE(s.doc.nodeAs<TextNode>("a")->text().hasAttributionAt(5, NamedAttribution::get("bold")));
}

TEST(DocumentView, LargeDocumentLaysOutOnlyNearTheViewport)
{
    ViewSession s(manyParagraphs(10000));
    EXPECT_LT(s.view->componentCount(), 200);
    EXPECT_TRUE(s.view->isMeasured("p0"));
    EXPECT_FALSE(s.view->isMeasured("p5000"));

    // Caret into a far paragraph scrolls it into view and lays it out.
    s.setCaret("p5000", 0);
    s.key(Qt::Key_Right);
    EXPECT_TRUE(s.view->isMeasured("p5000"));
    const auto caret = s.view->rectForPosition(s.selection().extent);
    const QRectF vp = s.view->documentToViewport(*caret);
    EXPECT_GE(vp.top(), 0);
    EXPECT_LE(vp.bottom(), s.view->viewport()->height());
    EXPECT_LT(s.view->componentCount(), 400);

    // A block at the top of the viewport stays in place when blocks above get measured.
    const QString top = s.view->nodeIdAtY(s.view->scrollOffset() + 5);
    const qreal before = s.view->documentToViewport(s.view->nodeRect(top)->topLeft()).y();
    s.view->resize(700, 600); // every height becomes an estimate again
    QApplication::processEvents();
    const qreal after = s.view->documentToViewport(s.view->nodeRect(top)->topLeft()).y();
    EXPECT_NEAR(before, after, 30);

    // Scroll to the very end: the last block is laid out and reachable.
    s.view->verticalScrollBar()->setValue(s.view->verticalScrollBar()->maximum());
    QApplication::processEvents();
    s.view->verticalScrollBar()->setValue(s.view->verticalScrollBar()->maximum());
    EXPECT_TRUE(s.view->isMeasured("p9999"));
    const auto last = s.view->nodeRect("p9999");
    EXPECT_LE(s.view->documentToViewport(last->bottomLeft()).y(), s.view->viewport()->height() + 1);
    s.invariants();

    // Edits far away keep the blocks in step with the document.
    s.editor.execute(std::make_shared<DeleteNodeRequest>(QStringLiteral("p10")));
    s.editor.execute(std::make_shared<InsertNodeAtIndexRequest>(3, para("new", "inserted")));
    s.editor.execute(std::make_shared<MoveNodeRequest>(QStringLiteral("p9999"), 0));
    s.invariants();
}

TEST(DocumentView, HostedWidgetFollowsItsBlockAndHidesTheCaretWhileFocused)
{
    std::vector<NodePtr> nodes{para("a", "before"), std::make_shared<EmbeddedWidgetNode>("w")};
    for (int i = 0; i < 40; ++i)
        nodes.push_back(para(QStringLiteral("f%1").arg(i), "filler"));
    ViewSession s(nodes);
    s.view->setComponentBuilders({lineEditBuilder()});
    QApplication::processEvents();
    auto* edit = s.view->viewport()->findChild<QLineEdit*>("embeddedEdit");
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->isVisible());
    const QRectF node = s.view->documentToViewport(*s.view->nodeRect("w"));
    EXPECT_TRUE(node.adjusted(-1, -1, 1, 1).contains(QRectF(edit->geometry())));
    EXPECT_GE(edit->height(), 60);

    s.setCaret("a", 0);
    EXPECT_TRUE(s.view->isCaretShown());
    edit->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(s.view->embeddedWidgetHasFocus());
    EXPECT_FALSE(s.view->isCaretShown());
    s.view->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(s.view->isCaretShown());
    s.view->setCaretSuppressed(true);
    EXPECT_FALSE(s.view->isCaretShown());
    s.view->setCaretSuppressed(false);

    // Scrolled far away, the widget hides; back in view, it shows at its block again.
    s.view->verticalScrollBar()->setValue(s.view->verticalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_FALSE(edit->isVisible());
    s.view->verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    EXPECT_TRUE(edit->isVisible());

    // Deleting the node deletes its widget.
    QPointer<QLineEdit> guard(edit);
    s.editor.execute(std::make_shared<DeleteNodeRequest>(QStringLiteral("w")));
    EXPECT_TRUE(guard.isNull());
    s.invariants();
}

TEST(DocumentView, OverlayFollowsItsAnchorThroughScrollingAndEdits)
{
    std::vector<NodePtr> nodes = manyParagraphs(60);
    ViewSession s(nodes);
    auto* popup = new QLabel("popup");
    popup->setFixedSize(80, 30);
    const int id = s.view->overlays().show(popup, at("p3", 5));
    EXPECT_TRUE(popup->isVisible());
    const QRectF anchor = s.view->documentToViewport(*s.view->rectForPosition(at("p3", 5)));
    EXPECT_NEAR(popup->y(), anchor.bottom() + 4 + s.view->viewport()->y(), 1);

    s.view->verticalScrollBar()->setValue(40);
    EXPECT_NEAR(popup->y(), anchor.bottom() + 4 - 40 + s.view->viewport()->y(), 1);

    // Text typed before the anchor moves it along.
    s.editor.execute(std::make_shared<InsertTextRequest>(at("p3", 0), QStringLiteral("abc"), AttributionSet{}));
    EXPECT_EQ(*s.view->overlays().anchorPosition(id), at("p3", 8));

    s.view->verticalScrollBar()->setValue(s.view->verticalScrollBar()->maximum());
    EXPECT_FALSE(popup->isVisible());
    s.view->verticalScrollBar()->setValue(0);
    EXPECT_TRUE(popup->isVisible());
    s.view->overlays().remove(popup);
    delete popup;
}

TEST(EditorStyles, CascadeKeepsFirstWidthAndLetsLaterTextStyleWin)
{
    Stylesheet sheet = defaultStylesheet();
    StyleRule wide;
    wide.blockType = "paragraph";
    wide.properties.maxWidth = std::numeric_limits<qreal>::infinity();
    wide.properties.paddingTop = 5;
    sheet.rules.insert(sheet.rules.begin(), wide);
    MutableDocument doc({para("h", "Title", "header1"), para("p", "body"), ListItemNode::unordered("l", AttributedText("x"))});
    auto resolve = [&](int i) {
        return sheet.resolve(StyleContext{doc, *doc.nodeAt(i), i, blockTypeName(*doc.nodeAt(i))});
    };
    const BlockStyle h = resolve(0), p = resolve(1), l = resolve(2);
    EXPECT_EQ(h.textStyle.fontSize.value_or(0), 38);
    EXPECT_EQ(h.textStyle.fontWeight.value_or(0), 700);
    EXPECT_EQ(h.maxWidth, 640);
    EXPECT_TRUE(std::isinf(p.maxWidth));        // the earlier rule's width stands
    EXPECT_EQ(p.padding.top(), 0);              // paragraph after a header: the later rule wins
    EXPECT_EQ(l.maxWidth, 640);
    EXPECT_EQ(l.padding.bottom(), 96);          // last block
    EXPECT_EQ(colorFromHexText("#ff0000"), QColor(255, 0, 0));
    EXPECT_EQ(colorFromHexText("80ff0000").alpha(), 0x80);
    EXPECT_FALSE(colorFromHexText("nope").isValid());
}

TEST(DocumentView, InlinePlaceholderTakesItsWidthAndHostsItsChild)
{
    AttributedText t("ab");
    t.insertPlaceholder(1, std::make_shared<InlineMathPlaceholder>("x"));
    ViewSession s({std::make_shared<ParagraphNode>("p", t)});
    s.view->setInlinePlaceholderBuilder([](const PlaceholderPtr&, const QFont&) -> std::optional<InlinePlaceholderView> {
        InlinePlaceholderView v;
        v.size = QSizeF(40, 16);
        v.createWidget = [](QWidget* parent) {
            auto* label = new QLabel(QStringLiteral("f"), parent);
            label->setObjectName(QStringLiteral("inlineChild"));
            return label;
        };
        return v;
    });
    QApplication::processEvents();
    auto* child = s.view->viewport()->findChild<QLabel*>("inlineChild");
    ASSERT_TRUE(child);
    EXPECT_TRUE(child->isVisible());
    const QRectF before = s.view->documentToViewport(*s.view->rectForPosition(at("p", 1)));
    const QRectF after = s.view->documentToViewport(*s.view->rectForPosition(at("p", 2)));
    EXPECT_NEAR(after.left() - before.left(), 40, 1);
    EXPECT_NEAR(child->x(), before.left(), 1);
    EXPECT_NEAR(child->width(), 40, 1);
    // A click on its right half puts the caret after it.
    s.click(QPointF(before.left() + 35, before.center().y()));
    EXPECT_EQ(s.selection().extent.textOffset(), 2);
}

TEST(DocumentView, TypingBringsTheCaretBackIntoView)
{
    ViewSession s(manyParagraphs(200));
    s.setCaret("p0", 0);
    s.view->verticalScrollBar()->setValue(3000);
    ASSERT_GT(s.view->scrollOffset(), 1000);
    s.type("a");
    const QRectF caret = s.view->documentToViewport(*s.view->rectForPosition(s.selection().extent));
    EXPECT_GE(caret.top(), 0);
    EXPECT_LE(caret.bottom(), s.view->viewport()->height());
}
