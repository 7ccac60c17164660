// The slash menu and wiki-link completion in the main window, as a user types them, on a
// real encrypted vault; the stored note is read back from the vault.
#include "../home_chrome/chrome_flow_fixture.h"
#include "services/vault/encrypted_repo.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/completion/editor_completion.h"
#include "widgets/rich_editor/completion/slash_menu_controller.h"
#include "widgets/rich_editor/completion/wiki_completion_controller.h"
#include "widgets/rich_editor/completion/wiki_link_list.h"
#include "widgets/rich_editor/insert_menu_overlay_list.h"

#include <QImage>
#include <QTest>

using namespace zn;
using namespace zn::test;
using Json = nlohmann::ordered_json;

namespace {

void collectCompletionBlocks(const Json& j, std::vector<Json>& out)
{
    if (j.is_object()) {
        if (j.contains("type") && j.contains("content"))
            out.push_back(j);
        for (const auto& [k, v] : j.items())
            collectCompletionBlocks(v, out);
    } else if (j.is_array()) {
        for (const auto& v : j)
            collectCompletionBlocks(v, out);
    }
}

using CompletionFlowTest = ChromeFlowTest;

TEST_F(CompletionFlowTest, SlashMenuAndWikiCompletionWriteTheNote)
{
    makeGardenVault();
    openWindowOnVault();
    openByClick(plainId);
    RichDocEditor* editor = flow->editorPane()->editor();
    flow->editorPane()->focusEditor();
    DocumentView* view = editor->view();
    ASSERT_TRUE(cui::waitUntil([&] { return view->hasFocus(); }, kSlowChrome));
    auto type = [&](const QString& text) {
        QTest::keyClicks(view, text);
        cui::settle(20);
    };
    auto key = [&](Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(view, k, mods);
        cui::settle(20);
    };
    EditorCompletion* completion = editor->completion();
    ASSERT_NE(completion, nullptr);

    // "/" opens the menu with every item; letters narrow it; Escape leaves the text.
    key(Qt::Key_End, Qt::ControlModifier);
    type(QStringLiteral("/"));
    ASSERT_TRUE(completion->slashMenu().isOpen());
    InsertMenuOverlayList* list = completion->slashMenu().list();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->rowIds().size(), 14);
    // The thin border stands apart from the panel, also after a theme switch.
    auto edgeContrast = [&] {
        const QImage image = list->grab().toImage();
        const QColor edge(image.pixel(0, image.height() / 2));
        const QColor inside(image.pixel(image.width() / 2, 3));
        return std::abs(edge.lightness() - inside.lightness());
    };
    EXPECT_GT(edgeContrast(), 8);
    shot(QStringLiteral("slash_menu_light.png"));
    window->notesApp()->setThemeMode(ThemeMode::dark);
    shot(QStringLiteral("slash_menu_dark.png"));
    EXPECT_GT(edgeContrast(), 8);
    window->notesApp()->setThemeMode(ThemeMode::light);
    view->setFocus();
    cui::settle(50);
    type(QStringLiteral("quo"));
    ASSERT_TRUE(completion->slashMenu().isOpen());
    EXPECT_EQ(completion->slashMenu().list()->rowIds(), QStringList{QStringLiteral("quote")});
    key(Qt::Key_Escape);
    EXPECT_FALSE(completion->slashMenu().isOpen());
    const auto& sel = editor->session().composer().selection();
    ASSERT_TRUE(sel);
    const auto para = editor->session().document().nodeAs<TextNode>(sel->extent.nodeId);
    ASSERT_TRUE(para);
    EXPECT_EQ(para->text().toPlainText(), QStringLiteral("/quo"));

    // Back to "/", then pick the blockquote by keys and write into it.
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Backspace);
    type(QStringLiteral("q"));
    ASSERT_TRUE(completion->slashMenu().isOpen());
    key(Qt::Key_Return);
    EXPECT_FALSE(completion->slashMenu().isOpen());
    type(QStringLiteral("Keep the seeds dry"));

    // "[[" and part of another note's title, Enter: a pending link, then link text.
    key(Qt::Key_Return);
    type(QStringLiteral("See [[Harv"));
    ASSERT_TRUE(cui::waitUntil([&] { return completion->wikiCompletion().isOpen(); }, kSlowChrome));
    ASSERT_FALSE(completion->wikiCompletion().rows().empty());
    EXPECT_EQ(completion->wikiCompletion().rows().front().insertText, QStringLiteral("Harvest plan"));
    shot(QStringLiteral("wiki_completion_light.png"));
    window->notesApp()->setThemeMode(ThemeMode::dark);
    shot(QStringLiteral("wiki_completion_dark.png"));
    window->notesApp()->setThemeMode(ThemeMode::light);
    view->setFocus();
    cui::settle(50);
    key(Qt::Key_Return);
    EXPECT_FALSE(completion->wikiCompletion().isOpen());
    key(Qt::Key_Right); // past the "]]" in one step: the link is written
    EXPECT_FALSE(completion->wikiCompletion().pending().isPending());
    type(QStringLiteral(" soon"));

    EncryptedRepo* repo = flow->session()->repo();
    std::string dump;
    std::vector<Json> blocks;
    const bool stored = cui::waitUntil(
        [&] {
            const auto json = runTask(repo->readPrimaryJson(plainId));
            if (!json)
                return false;
            dump = json->dump();
            return dump.find("soon") != std::string::npos;
        },
        kSlowChrome);
    ASSERT_TRUE(stored) << dump;
    collectCompletionBlocks(*runTask(repo->readPrimaryJson(plainId)), blocks);
    const Json* quote = nullptr;
    const Json* linked = nullptr;
    for (const auto& b : blocks) {
        const std::string text = b["content"].value("text", std::string());
        if (text.find("Keep the seeds dry") != std::string::npos)
            quote = &b;
        if (text.find("See Harvest plan soon") != std::string::npos)
            linked = &b;
    }
    ASSERT_TRUE(quote && linked) << dump;
    EXPECT_EQ((*quote)["type"], "blockquote") << quote->dump();
    EXPECT_NE(linked->dump().find("\"wiki\""), std::string::npos) << linked->dump();
    EXPECT_NE(linked->dump().find("\"target\":\"Harvest plan\""), std::string::npos) << linked->dump();
    EXPECT_EQ(dump.find("[[Harvest"), std::string::npos) << "the bracket text stayed";
}

} // namespace
