#include "core/editor/mutable_document.h"
#include "support/test_support.h"
#include "utils/clock.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_doc_editor/lined_empty_paragraph.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/rich_editor/wys_controller.h"

#include "../ui_events.h"

#include <QApplication>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace zn;

namespace {

NodePtr linedParagraph(const QString& id, const QString& text, NodeMetadata md = {})
{
    return std::make_shared<ParagraphNode>(id, AttributedText(text), std::move(md));
}

// One editor in a plain window, with the paper the case asks for.
struct LinedPaperHost {
    ManualClock clock;
    WysController controller;
    QWidget window;
    RichDocEditor* editor = nullptr;

    explicit LinedPaperHost(RichDocEditorSettings settings)
    {
        RichDocEditorConfig config;
        config.settings = std::move(settings);
        config.controller = &controller;
        auto* layout = new QVBoxLayout(&window);
        editor = new RichDocEditor(std::move(config), &window, clock, clock);
        layout->addWidget(editor, 1);
        window.resize(700, 500);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        settle();
    }
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    QString idWithText(const QString& text) const
    {
        for (const auto& n : editor->session().document().nodes())
            if (const auto* t = dynamic_cast<const TextNode*>(n.get()); t && t->text().toPlainText() == text)
                return n->id();
        return {};
    }
};

} // namespace

TEST(LinedEmptyParagraph, BuilderTakesOnlyEmptyPlainParagraphsOfALinedPage)
{
    NodeMetadata heading;
    heading.setAttribution(node_keys::blockType, NamedAttribution::get(QStringLiteral("header1")));
    NodeMetadata quote;
    quote.setAttribution(node_keys::blockType, NamedAttribution::get(QStringLiteral("blockquote")));
    NodeMetadata plain;
    plain.setAttribution(node_keys::blockType, NamedAttribution::get(QStringLiteral("paragraph")));
    NodeMetadata rule;
    rule.set(node_keys::kxBlockType, QStringLiteral("hr"));
    MutableDocument doc({linedParagraph(QStringLiteral("empty"), {}), linedParagraph(QStringLiteral("one"), QStringLiteral("x")),
                         linedParagraph(QStringLiteral("heading"), {}, heading),
                         linedParagraph(QStringLiteral("quote"), {}, quote),
                         linedParagraph(QStringLiteral("typed"), {}, plain),
                         linedParagraph(QStringLiteral("special"), {}, rule),
                         std::make_shared<ListItemNode>(QStringLiteral("item"), ListItemType::unordered, AttributedText())});
    const KXLinedEmptyParagraphHeightBuilder on({true, 28, 0});
    const struct {
        const char* id;
        bool taken;
    } cases[] = {{"empty", true},    {"one", false},      {"heading", false}, {"quote", false},
                 {"typed", true},    {"special", false},  {"item", false}};
    for (const auto& c : cases)
        EXPECT_EQ(on.accepts(doc, *doc.nodeById(QString::fromLatin1(c.id))), c.taken) << c.id;

    // Off on blank paper, and without a usable line height.
    const NodePtr empty = doc.nodeById(QStringLiteral("empty"));
    EXPECT_FALSE(KXLinedEmptyParagraphHeightBuilder({false, 28, 0}).accepts(doc, *empty));
    EXPECT_FALSE(KXLinedEmptyParagraphHeightBuilder({true, 0, 0}).accepts(doc, *empty));
    EXPECT_FALSE(KXLinedEmptyParagraphHeightBuilder({true, std::numeric_limits<qreal>::infinity(), 0}).accepts(doc, *empty));
    // A node the document does not hold (a stale view model) is left alone.
    EXPECT_FALSE(on.accepts(doc, *linedParagraph(QStringLiteral("gone"), {})));
}

TEST(LinedEmptyParagraph, EmptyParagraphMadeWithEnterIsOneRuledLineHigh)
{
    struct Case {
        const char* name;
        bool lined;
        const char* paperStyle;
        bool firstLineIndent;
        bool snapped;
    } cases[] = {
        {"ruled", true, "blank", false, true},
        {"ruled with first-line indent", true, "blank", true, true},
        {"grid without rules", false, "grid", false, true},
        {"blank", false, "blank", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RichDocEditorSettings s;
        s.markdown = QStringLiteral("Alpha words\n\nBeta\n");
        s.fontSize = 16;
        s.lineHeight = 1.75;
        s.lined = c.lined;
        s.paperStyle = QString::fromLatin1(c.paperStyle);
        s.firstLineIndent = c.firstLineIndent;
        LinedPaperHost h(s);
        DocumentView* view = h.editor->view();
        ASSERT_TRUE(view);
        const qreal unit = h.editor->typography().ruleUnit;
        ASSERT_NEAR(unit, 28, 0.01);

        // Click into the first paragraph, go to its end and press Enter.
        const QString alpha = h.idWithText(QStringLiteral("Alpha words"));
        const auto alphaRect = view->nodeRect(alpha);
        ASSERT_TRUE(alphaRect);
        test::mouseClick(view->viewport(), view->documentToViewport(alphaRect->center()).toPoint());
        test::keyClick(view, Qt::Key_End);
        test::keyClick(view, Qt::Key_Return);
        h.settle();
        const QString made = h.editor->session().composer().selection()->extent.nodeId;
        ASSERT_NE(made, alpha);
        ASSERT_TRUE(h.idWithText(QString()) == made);

        auto* lined = dynamic_cast<LinedEmptyParagraph*>(view->component(made));
        EXPECT_EQ(lined != nullptr, c.snapped);
        const auto rect = view->nodeRect(made);
        ASSERT_TRUE(rect);
        if (c.snapped) {
            ASSERT_TRUE(lined);
            EXPECT_NEAR(rect->height(), unit, 0.01);
            // The caret stays inside its ruled line.
            const auto caret = view->rectForPosition(DocumentPosition::text(made, 0));
            ASSERT_TRUE(caret);
            EXPECT_GE(caret->top(), rect->top() - 0.5);
            EXPECT_LE(caret->bottom(), rect->bottom() + 0.5);
            const qreal expectedIndent = c.firstLineIndent ? 32 : 0;
            EXPECT_NEAR(caret->left() - rect->left() - lined->textOrigin().x(), expectedIndent, 1.0);
        }

        // One typed character lays the paragraph out as any other.
        test::keyClicks(view, QStringLiteral("x"));
        h.settle();
        EXPECT_EQ(dynamic_cast<LinedEmptyParagraph*>(view->component(made)), nullptr);
        // And deleting it makes the empty line again.
        test::keyClick(view, Qt::Key_Backspace);
        h.settle();
        EXPECT_EQ(dynamic_cast<LinedEmptyParagraph*>(view->component(made)) != nullptr, c.snapped);
    }
}
