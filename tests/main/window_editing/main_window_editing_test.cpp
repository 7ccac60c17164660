// Editing a note in the main window as a user does: Markdown prefixes, lists, tasks, bold,
// indent, undo and redo by keys, then the stored note read back from the vault.
// (The shared settings service keeps the last vault for the process: this folder sorts after
// the start-up test, which expects the gate of a first start.)
#include "main/home_vault_flow.h"
#include "main/main_window.h"
#include "main/notes_app.h"
#include "main/support/main_window_fixture.h"
#include "services/library/note_list_model.h"
#include "services/session/vault_session.h"
#include "services/vault/encrypted_repo.h"
#include "support/test_support.h"
#include "widgets/dialogs/master_password_dialog.h"
#include "widgets/editor_pane/editor_pane.h"
#include "widgets/home/home_page.h"
#include "widgets/library/library_sidebar.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/rich_editor/wys_controller.h"
#include "widgets/vault/create_vault_dialog.h"
#include "widgets/vault/ui_events.h"
#include "widgets/vault/vault_gate_screens.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace zn;
namespace ui = zn::test::ui;
using Json = nlohmann::ordered_json;

namespace {

constexpr int kSlowEditing = test::mainwin::kSlowWait;

struct MainWindowEditingTest : test::mainwin::MainWindowTest {};

// Every stored block (an object with a "type"), in document order.
void collectBlocks(const Json& j, std::vector<Json>& out)
{
    if (j.is_object()) {
        if (j.contains("type") && j.contains("content"))
            out.push_back(j);
        for (const auto& [k, v] : j.items())
            collectBlocks(v, out);
    } else if (j.is_array()) {
        for (const auto& v : j)
            collectBlocks(v, out);
    }
}

std::string blockText(const Json& b)
{
    const Json& c = b["content"];
    return c.is_object() && c.contains("text") && c["text"].is_string() ? c["text"].get<std::string>() : std::string();
}

const Json* findBlock(const std::vector<Json>& blocks, const std::string& text)
{
    for (const auto& b : blocks)
        if (blockText(b).find(text) != std::string::npos)
            return &b;
    return nullptr;
}

TEST_F(MainWindowEditingTest, KeysShapeTheNoteAndTheVaultStoresIt)
{
    QDir().mkpath(tmp.path() + QStringLiteral("/Documents"));
    MainWindow window;
    window.resize(1100, 720);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_NO_FATAL_FAILURE(
        test::mainwin::createVaultThroughGate(&window, QStringLiteral("Orchard"), QStringLiteral("Tall-Oak-7731")));

    HomeVaultFlow* flow = window.notesApp()->vaultFlow();
    ASSERT_TRUE(ui::waitUntil([&] { return flow->library()->isVisible(); }, kSlowEditing));
    ui::click(flow->library()->findChild<QWidget*>(QStringLiteral("libraryNewNote")));
    ASSERT_TRUE(ui::waitUntil([&] { return flow->openNoteId().has_value(); }, kSlowEditing));
    const QString noteId = *flow->openNoteId();
    EditorPane* pane = flow->editorPane();
    ASSERT_TRUE(ui::waitUntil([&] { return pane->editor() && !pane->editor()->isLoadingDocument(); }, kSlowEditing));
    QApplication::setActiveWindow(&window); // the password dialog had it
    pane->focusEditor();
    RichDocEditor* editor = pane->editor();
    DocumentView* view = editor->view();
    ASSERT_TRUE(ui::waitUntil([&] { return view->hasFocus(); }, kSlowEditing))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus");
    auto type = [&](const QString& text) {
        QTest::keyClicks(view, text);
        ui::settle(20); // the prefix rules run once the change settled
    };
    auto key = [&](Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(view, k, mods);
        ui::settle(20);
    };
    auto caretNode = [&]() -> NodePtr {
        const auto& sel = editor->session().composer().selection();
        return sel ? editor->session().document().nodeById(sel->extent.nodeId) : nullptr;
    };

    // "# " makes a heading.
    key(Qt::Key_End, Qt::ControlModifier);
    type(QStringLiteral("# Harvest plan"));
    key(Qt::Key_Return);
    // Ctrl+Shift+8 makes a bullet list; Enter continues it, Tab indents the second item.
    type(QStringLiteral("apples"));
    key(Qt::Key_Asterisk, Qt::ControlModifier | Qt::ShiftModifier);
    key(Qt::Key_End);
    key(Qt::Key_Return);
    type(QStringLiteral("pears"));
    key(Qt::Key_Tab);
    key(Qt::Key_Return);
    key(Qt::Key_Return); // an empty item leaves the list
    // Ctrl+T turns the line into a task.
    type(QStringLiteral("Check the cellar"));
    key(Qt::Key_T, Qt::ControlModifier);
    key(Qt::Key_End);
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    // Ctrl+B over a selected word, undone and redone by keys.
    type(QStringLiteral("Walnut crack"));
    for (int i = 0; i < 5; ++i)
        key(Qt::Key_Left, Qt::ShiftModifier);
    key(Qt::Key_B, Qt::ControlModifier);
    const NodePtr walnutNode = caretNode();
    ASSERT_NE(walnutNode, nullptr);
    const auto boldAtCaret = [&] {
        const auto* t = dynamic_cast<const TextNode*>(editor->session().document().nodeById(walnutNode->id()).get());
        if (!t)
            return false;
        const AttributionSet at = t->text().getAllAttributionsAt(9); // inside "crack"
        return std::any_of(at.begin(), at.end(), [](const AttributionPtr& a) { return a->id() == "bold"; });
    };
    EXPECT_TRUE(boldAtCaret());
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(boldAtCaret());
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(boldAtCaret());

    // The stored note holds the shaped blocks once the save chain ran.
    EncryptedRepo* repo = flow->session()->repo();
    std::vector<Json> blocks;
    std::string dump;
    const bool stored = ui::waitUntil(
        [&] {
            const auto json = test::runTask(repo->readPrimaryJson(noteId));
            if (!json)
                return false;
            dump = json->dump();
            blocks.clear();
            collectBlocks(*json, blocks);
            const Json* bold = findBlock(blocks, "Walnut crack");
            return bold && bold->dump().find("bold") != std::string::npos;
        },
        kSlowEditing);
    ASSERT_TRUE(stored) << dump;
    const Json* heading = findBlock(blocks, "Harvest plan");
    ASSERT_NE(heading, nullptr) << dump;
    EXPECT_EQ((*heading)["type"], "heading") << heading->dump();
    EXPECT_EQ(blockText(*heading), "Harvest plan");
    const Json* apples = findBlock(blocks, "apples");
    const Json* pears = findBlock(blocks, "pears");
    ASSERT_TRUE(apples && pears) << dump;
    EXPECT_EQ((*apples)["type"], "list_item") << apples->dump();
    EXPECT_EQ((*pears)["type"], "list_item") << pears->dump();
    EXPECT_NE((*pears)["attrs"]["indent"], (*apples)["attrs"]["indent"]) << pears->dump();
    const Json* task = findBlock(blocks, "Check the cellar");
    ASSERT_NE(task, nullptr) << dump;
    EXPECT_EQ((*task)["type"], "todo_item") << task->dump();
    const Json* walnut = findBlock(blocks, "Walnut crack");
    EXPECT_EQ((*walnut)["type"], "paragraph") << walnut->dump();
    EXPECT_NE(walnut->dump().find("bold"), std::string::npos) << walnut->dump();
    EXPECT_EQ(dump.find("# Harvest"), std::string::npos) << "the prefix stayed as text";

    ui::settle(HomePage::kCrossFadeMs + 300);
    EXPECT_TRUE(window.grab().toImage().save(test::artifactPath(QStringLiteral("editing_main_light.png"))));
    window.notesApp()->setThemeMode(ThemeMode::dark);
    ui::settle(300);
    EXPECT_TRUE(window.grab().toImage().save(test::artifactPath(QStringLiteral("editing_main_dark.png"))));
}

} // namespace
