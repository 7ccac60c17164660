// The slash menu in an editor as the user works it: each item's block lands after the
// line, an item the host left out shows why instead, and a click applies a row.
#include "core/editor/kx_collapsible_block_node.h"
#include "core/editor/kx_table_node.h"
#include "core/editor/text_style_attributions.h"
#include "support/test_support.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/completion/editor_completion.h"
#include "widgets/rich_editor/completion/slash_menu_controller.h"
#include "widgets/rich_editor/completion/wiki_completion_controller.h"
#include "widgets/rich_editor/insert_menu_overlay_list.h"
#include "widgets/rich_editor/math/math_edit_dialog.h"
#include "widgets/rich_editor/rich_doc_editor.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace zn;

namespace {

struct SlashHost {
    QWidget window;
    RichDocEditor* editor = nullptr;

    explicit SlashHost(RichDocEditorCallbacks callbacks = {})
    {
        RichDocEditorConfig config;
        config.settings.markdown = QStringLiteral("First line\n");
        config.callbacks = std::move(callbacks);
        auto* layout = new QVBoxLayout(&window);
        editor = new RichDocEditor(std::move(config), &window);
        layout->addWidget(editor);
        window.resize(700, 500);
        window.show();
        QApplication::setActiveWindow(&window);
        settle();
        editor->view()->setFocus();
        settle();
    }
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    DocumentView* view() { return editor->view(); }
    const MutableDocument& doc() { return editor->session().document(); }
    void typeOnNewLine(const QString& text)
    {
        QTest::keyClick(view(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(view(), Qt::Key_Return);
        QTest::keyClicks(view(), text);
        settle();
    }
    QString kinds()
    {
        QStringList out;
        for (const auto& n : doc().nodes()) {
            if (isVirtualNodeId(n->id()))
                continue;
            QString kind = n->metadata().string(node_keys::kxBlockType);
            if (kind.isEmpty()) {
                const auto bt = n->metadata().attribution(node_keys::blockType);
                kind = bt ? bt->id() : n->nodeType();
            }
            out << kind;
        }
        return out.join(' ');
    }
};

TEST(SlashMenuWidget, EachItemInsertsItsBlock)
{
    struct Case {
        const char* query;
        const char* kind; // the kind of block the item adds
    } cases[] = {
        {"hori", "hr"},          {"table", "table"},  {"fence", "code_block"}, {"quote", "blockquote"},
        {"colla", "collapsible"}, {"diag", "diagram"}, {"white", "canvas"},     {"drawing", "ink_canvas"},
    };
    for (const auto& c : cases) {
        SlashHost host;
        host.typeOnNewLine(QStringLiteral("/") + QString::fromLatin1(c.query));
        EditorCompletion* completion = host.editor->completion();
        ASSERT_TRUE(completion->slashMenu().isOpen()) << c.query;
        QTest::keyClick(host.view(), Qt::Key_Return);
        host.settle();
        EXPECT_FALSE(completion->slashMenu().isOpen()) << c.query;
        EXPECT_TRUE(host.kinds().split(' ').contains(QString::fromLatin1(c.kind)))
            << c.query << ": " << host.kinds().toStdString();
        for (const auto& n : host.doc().nodes()) {
            if (const auto* t = dynamic_cast<const TextNode*>(n.get())) {
                EXPECT_FALSE(t->text().toPlainText().contains(QLatin1Char('/'))) << c.query;
            }
        }
    }
}

TEST(SlashMenuWidget, HostItemsRunTheirCallbackOrSayWhyNot)
{
    int images = 0;
    RichDocEditorCallbacks callbacks;
    callbacks.onInsertImage = [&images] { ++images; };
    SlashHost host(std::move(callbacks));
    host.typeOnNewLine(QStringLiteral("/attach"));
    SlashMenuController& menu = host.editor->completion()->slashMenu();
    ASSERT_TRUE(menu.isOpen());
    QTest::keyClick(host.view(), Qt::Key_Return); // no attachment callback: stays, the toast says why
    host.settle();
    EXPECT_TRUE(menu.isOpen());
    ASSERT_NE(host.editor->toast(), nullptr);
    EXPECT_FALSE(host.editor->toast()->property("text").toString().isEmpty());
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(host.view(), Qt::Key_Backspace);
    QTest::keyClicks(host.view(), QStringLiteral("image"));
    host.settle();
    ASSERT_TRUE(menu.isOpen());
    // A click on the row applies it.
    InsertMenuOverlayList* list = menu.list();
    ASSERT_NE(list, nullptr);
    QWidget* row = list->highlightedRow();
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton);
    host.settle();
    EXPECT_EQ(images, 1);
    EXPECT_FALSE(menu.isOpen());
}

TEST(SlashMenuWidget, FormulaItemOpensTheEditorAndInsertsABlockFormula)
{
    SlashHost host;
    host.typeOnNewLine(QStringLiteral("/math"));
    QTest::keyClick(host.view(), Qt::Key_Return);
    MathEditDialog* dialog = nullptr;
    for (int i = 0; i < 50 && !dialog; ++i) {
        host.settle();
        dialog = host.window.findChild<MathEditDialog*>();
    }
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->editor(), QStringLiteral("\\frac{a}{b}"));
    dialog->setBlockMode(true);
    EXPECT_TRUE(dialog->grab().toImage().save(test::artifactPath(QStringLiteral("math_dialog.png"))));
    dialog->submit();
    for (int i = 0; i < 20; ++i)
        host.settle();
    EXPECT_TRUE(host.kinds().contains(QStringLiteral("math_block"))) << host.kinds().toStdString();
}

} // namespace

namespace {

TEST(WikiCompletionWidget, TitleRowWritesAPendingLinkThatBecomesLinkText)
{
    RichDocEditorConfig config;
    config.settings.markdown = QStringLiteral("First line\n");
    config.settings.noteTitle = QStringLiteral("Field notes"); // the only title an editor alone knows
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* editor = new RichDocEditor(std::move(config), &window);
    layout->addWidget(editor);
    window.resize(700, 500);
    window.show();
    QApplication::setActiveWindow(&window);
    SlashHost::settle();
    DocumentView* view = editor->view();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(view, QStringLiteral(" see [[fie"));
    SlashHost::settle();
    WikiCompletionController& wiki = editor->completion()->wikiCompletion();
    ASSERT_TRUE(wiki.isOpen());
    ASSERT_EQ(wiki.rows().size(), 1u);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_FALSE(wiki.isOpen());
    // The chosen title stands as "[[Field notes]]" with the caret before "]]"; the editor's
    // link normalisation or a caret move past the brackets turns it into link text.
    QTest::keyClick(view, Qt::Key_Right);
    for (int i = 0; i < 10; ++i)
        SlashHost::settle();
    const auto& sel = editor->session().composer().selection();
    const auto node = editor->session().document().nodeAs<TextNode>(sel->extent.nodeId);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->text().toPlainText(), QStringLiteral("First line see Field notes"));
    const WikiLinkAttribution* link = nullptr;
    for (const auto& a : node->text().getAllAttributionsAt(16))
        if (auto* w = dynamic_cast<const WikiLinkAttribution*>(a.get()))
            link = w;
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->target(), QStringLiteral("Field notes"));
    QTest::qWait(150); // the editor's link check after the change runs before the window goes
    EXPECT_FALSE(wiki.pending().isPending());
}

} // namespace
