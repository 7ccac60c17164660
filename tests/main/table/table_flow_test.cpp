// A table in the main window, as a user makes one: the slash menu's Table entry, a click
// into a cell, typing; the stored note is read back from the vault.
#include "../home_chrome/chrome_flow_fixture.h"
#include "core/editor/kx_table_node.h"
#include "services/vault/encrypted_repo.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_doc_editor/table/table_grid_widget.h"
#include "widgets/rich_editor/completion/editor_completion.h"
#include "widgets/rich_editor/completion/slash_menu_controller.h"
#include "widgets/rich_editor/insert_menu_overlay_list.h"

#include <QPlainTextEdit>
#include <QTest>

using namespace zn;
using namespace zn::test;

namespace {

using TableFlowTest = ChromeFlowTest;

TEST_F(TableFlowTest, SlashTableInsertsAGridWhoseCellsAreStoredInTheNote)
{
    makeGardenVault();
    openWindowOnVault();
    openByClick(plainId);
    RichDocEditor* editor = flow->editorPane()->editor();
    flow->editorPane()->focusEditor();
    DocumentView* view = editor->view();
    ASSERT_TRUE(cui::waitUntil([&] { return view->hasFocus(); }, kSlowChrome));
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClicks(view, QStringLiteral("/tabl"));
    cui::settle(30);
    EditorCompletion* completion = editor->completion();
    ASSERT_TRUE(completion && completion->slashMenu().isOpen());
    ASSERT_TRUE(completion->slashMenu().list()->rowIds().contains(QStringLiteral("table")))
        << completion->slashMenu().list()->rowIds().join(u',').toStdString();
    QTest::keyClick(view, Qt::Key_Return);
    cui::settle(50);

    TableGridWidget* grid = nullptr;
    ASSERT_TRUE(cui::waitUntil(
        [&] {
            for (QWidget* w : editor->findChildren<QWidget*>(QStringLiteral("tableGrid")))
                if (auto* g = dynamic_cast<TableGridWidget*>(w); g && g->isVisible())
                    grid = g;
            return grid != nullptr;
        },
        kSlowChrome));
    EXPECT_EQ(grid->node()->rowCount(), 3);
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(1, 1).center());
    cui::settle(20);
    QTest::keyClicks(grid, QStringLiteral("S"));
    cui::settle(20);
    ASSERT_TRUE(grid->cellEditor());
    QTest::keyClicks(grid->cellEditor(), QStringLiteral("eedlings"));
    QTest::keyClick(grid->cellEditor(), Qt::Key_Return);
    cui::settle(30);
    shot(QStringLiteral("table_main_light.png"));

    EncryptedRepo* repo = flow->session()->repo();
    std::string dump;
    const bool stored = cui::waitUntil(
        [&] {
            const auto json = runTask(repo->readPrimaryJson(plainId));
            if (!json)
                return false;
            dump = json->dump();
            return dump.find("Seedlings") != std::string::npos;
        },
        kSlowChrome);
    ASSERT_TRUE(stored) << dump;
    EXPECT_NE(dump.find("table"), std::string::npos) << dump;
}

} // namespace
