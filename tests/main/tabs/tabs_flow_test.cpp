// Notes opened in tabs of the main window on a real vault: opened from the list, switched,
// typed in, closed by the successor rule, and every edit found in the vault afterwards.
#include "tabs_test_support.h"

#include "support/test_support.h"

#include <QListView>
#include <gtest/gtest.h>

using namespace zn;
using namespace zn::test::tabs;
namespace ui = zn::test::ui;

namespace {

struct TabsFlowTest : ::testing::Test {
    QTemporaryDir tmp;
    test::tabs::FreshUser user{tmp.path()};
};

QString currentId(TabWorkspace* tabs) { return tabs->currentNoteId().value_or(QString()); }

TEST_F(TabsFlowTest, FiveNotesInTabsSwitchedEditedAndClosedKeepEveryEdit)
{
    const QString folder = tmp.path() + QStringLiteral("/Garden");
    const QStringList ids = test::tabs::makeVaultWithNotes(
        folder, {QStringLiteral("Apples"), QStringLiteral("Beans"), QStringLiteral("Carrots"), QStringLiteral("Dill"),
                 QStringLiteral("Endive")});
    auto window = startWindow();
    HomeVaultFlow* flow = window->notesApp()->vaultFlow();
    HomePage* page = window->notesApp()->homePage();
    ASSERT_TRUE(ui::waitUntil([&] { return page->currentScreen() == HomeScreen::vaultGate; }, kSlowTabs));
    flow->openVaultFolder(folder);
    ASSERT_TRUE(unlockWithDialog(window.get()));
    ASSERT_TRUE(ui::waitUntil([&] { return page->currentScreen() == HomeScreen::mainContent && flow->noteList()->rowCount() == 5; }, kSlowTabs));
    TabWorkspace* tabs = flow->tabs();
    EXPECT_FALSE(tabs->tabBar()->isVisible() && tabs->tabs().count() > 0);

    // Each click in the list opens one more tab; a note already open only gets activated.
    QListView* list = flow->library()->listView();
    const QStringList shown = flow->noteList()->displayedIds();
    for (int row = 0; row < 5; ++row) {
        ui::click(list->viewport(), list->visualRect(list->model()->index(row, 0)).center());
        ASSERT_TRUE(ui::waitUntil([&] { return tabs->tabs().count() == row + 1; }, kSlowTabs)) << row;
    }
    EXPECT_TRUE(tabs->tabBar()->isVisible());
    EXPECT_EQ(tabs->tabs().activeIndex(), 4);
    EXPECT_EQ(currentId(tabs), shown[4]);
    EXPECT_EQ(tabs->mountedPaneCount(), 2); // the active tab and its one neighbour
    ui::click(list->viewport(), list->visualRect(list->model()->index(0, 0)).center());
    ASSERT_TRUE(ui::waitUntil([&] { return tabs->tabs().activeIndex() == 0; }, kSlowTabs));
    EXPECT_EQ(tabs->tabs().count(), 5);

    // Pressing a tab activates it; only it and its neighbours keep an editor.
    clickTab(tabs, 1);
    ASSERT_EQ(tabs->tabs().activeIndex(), 1);
    EXPECT_EQ(tabs->mountedPaneCount(), 3);
    EXPECT_TRUE(tabs->mountedPaneFor(tabs->tabs().at(0)->filePath));
    EXPECT_FALSE(tabs->mountedPaneFor(tabs->tabs().at(4)->filePath));
    EditorPane* pane = flow->editorPane();
    ASSERT_TRUE(ui::waitUntil([&] { return paneReady(pane); }, kSlowTabs));
    typeAtEnd(pane, QStringLiteral("Alpha walnut"));
    ASSERT_TRUE(pane->controller()->getLivePlainText().contains(QStringLiteral("Alpha walnut")));

    // Ctrl+Tab moves right; then the fourth tab gets typed in.
    ui::keyClick(pane->editor()->view(), Qt::Key_Tab, {}, Qt::ControlModifier);
    ASSERT_TRUE(ui::waitUntil([&] { return tabs->tabs().activeIndex() == 2; }));
    clickTab(tabs, 3);
    ASSERT_EQ(tabs->tabs().activeIndex(), 3);
    pane = flow->editorPane();
    ASSERT_TRUE(ui::waitUntil([&] { return paneReady(pane); }, kSlowTabs));
    typeAtEnd(pane, QStringLiteral("Beta chestnut"));
    const QString typedFirst = shown[1];
    const QString typedSecond = shown[3];
    EXPECT_TRUE(window->grab().toImage().save(test::artifactPath(QStringLiteral("tabs_five_open.png"))));


    // Closing the active tab makes its right neighbour current at the same index.
    const auto closeTabVia = [&](int index, Qt::MouseButton button) {
        const int before = tabs->tabs().count();
        if (button == Qt::LeftButton) {
            TabStrip* strip = tabs->tabBar()->strip();
            const QPointF at = strip->closeRect(index).center();
            QMouseEvent press(QEvent::MouseButtonPress, at, strip->mapToGlobal(at), button, button, {});
            QApplication::sendEvent(strip, &press);
        } else {
            clickTab(tabs, index, button);
        }
        ASSERT_TRUE(ui::waitUntil(
            [&] {
                answerQuestion(QStringLiteral("Save"));
                return tabs->tabs().count() == before - 1;
            },
            kSlowTabs));
    };
    closeTabVia(3, Qt::LeftButton);
    EXPECT_EQ(tabs->tabs().activeIndex(), 3);
    EXPECT_EQ(currentId(tabs), shown[4]);
    // Closing a tab left of the active one keeps the note, one index further left.
    closeTabVia(0, Qt::MiddleButton);
    EXPECT_EQ(tabs->tabs().activeIndex(), 2);
    EXPECT_EQ(currentId(tabs), shown[4]);
    // Closing the active last tab makes its left neighbour current.
    closeTabVia(2, Qt::LeftButton);
    EXPECT_EQ(tabs->tabs().activeIndex(), 1);
    EXPECT_EQ(currentId(tabs), shown[2]);

    EncryptedRepo* repo = flow->session()->repo();
    EXPECT_TRUE(ui::waitUntil([&] { return storedContains(repo, typedFirst, QStringLiteral("Alpha walnut")); }, kSlowTabs));
    EXPECT_TRUE(ui::waitUntil([&] { return storedContains(repo, typedSecond, QStringLiteral("Beta chestnut")); }, kSlowTabs));
    EXPECT_FALSE(storedContains(repo, shown[0], QStringLiteral("walnut")));
    Q_UNUSED(ids);
    window->notesApp()->setThemeMode(ThemeMode::dark);
    ui::settle(200);
    EXPECT_TRUE(window->grab().toImage().save(test::artifactPath(QStringLiteral("tabs_dark.png"))));
    window->notesApp()->setThemeMode(ThemeMode::light);

    // Another vault takes over: every tab closes while the old vault is still installed.
    const QString other = tmp.path() + QStringLiteral("/Orchard");
    test::tabs::makeVaultWithNotes(other, {QStringLiteral("Pears")});
    clickTab(tabs, 0);
    pane = flow->editorPane();
    ASSERT_TRUE(ui::waitUntil([&] { return paneReady(pane); }, kSlowTabs));
    typeAtEnd(pane, QStringLiteral("Gamma hazel"));
    const QString typedThird = *tabs->currentNoteId();
    flow->openVaultFolder(other);
    ASSERT_TRUE(unlockWithDialog(window.get()));
    ASSERT_TRUE(ui::waitUntil([&] { return flow->noteList()->rowCount() == 1 && flow->session()->vaultPath() == other; }, kSlowTabs));
    EXPECT_TRUE(tabs->tabs().isEmpty());
    EXPECT_EQ(tabs->mountedPaneCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(other + QStringLiteral("/notes/") + typedThird + QStringLiteral(".json.enc")));
    EXPECT_TRUE(storedInVault(folder, typedThird, QStringLiteral("Gamma hazel")));
}

} // namespace

namespace {

// Chooses an entry of the frosted menu open in the window.
bool chooseFromMenu(QWidget* window, const QString& value)
{
    FrostedMenu* menu = nullptr;
    if (!ui::waitUntil([&] { return (menu = FrostedMenu::openIn(window)) != nullptr; }))
        return false;
    for (int i = 0; i < menu->rowCount(); ++i)
        if (auto* row = qobject_cast<FrostedMenuRow*>(menu->row(i)); row && row->entry().value.toString() == value) {
            ui::click(row);
            return true;
        }
    return false;
}

TEST_F(TabsFlowTest, ATabPoppedOutIsEditedInItsOwnWindowAndMergedBack)
{
    const QString folder = tmp.path() + QStringLiteral("/Shed");
    test::tabs::makeVaultWithNotes(folder, {QStringLiteral("Rakes"), QStringLiteral("Spades"), QStringLiteral("Hoes")});
    auto window = startWindow();
    HomeVaultFlow* flow = window->notesApp()->vaultFlow();
    HomePage* page = window->notesApp()->homePage();
    ASSERT_TRUE(ui::waitUntil([&] { return page->currentScreen() == HomeScreen::vaultGate; }, kSlowTabs));
    flow->openVaultFolder(folder);
    ASSERT_TRUE(unlockWithDialog(window.get()));
    ASSERT_TRUE(ui::waitUntil([&] { return flow->noteList()->rowCount() == 3; }, kSlowTabs));
    TabWorkspace* tabs = flow->tabs();
    QListView* list = flow->library()->listView();
    for (int row = 0; row < 2; ++row) {
        ui::click(list->viewport(), list->visualRect(list->model()->index(row, 0)).center());
        ASSERT_TRUE(ui::waitUntil([&] { return tabs->tabs().count() == row + 1; }, kSlowTabs));
    }
    const QString popped = tabs->tabs().at(1)->id();

    // The tab's menu moves the note into a window of its own.
    clickTab(tabs, 1, Qt::RightButton);
    ASSERT_TRUE(chooseFromMenu(window.get(), QStringLiteral("popout")));
    EditorWindow* editorWindow = nullptr;
    ASSERT_TRUE(ui::waitUntil(
        [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* w = qobject_cast<EditorWindow*>(top); w && w->isVisible())
                    editorWindow = w;
            return editorWindow != nullptr;
        },
        kSlowTabs));
    EXPECT_EQ(editorWindow->noteId(), popped);
    EXPECT_EQ(tabs->tabs().count(), 1);
    EXPECT_EQ(tabs->tabs().indexOfPath(editorWindow->note()->filePath), -1);
    ASSERT_TRUE(ui::waitUntil([&] { return paneReady(editorWindow->pane()); }, kSlowTabs));
    typeAtEnd(editorWindow->pane(), QStringLiteral("Delta sickle"));
    EXPECT_TRUE(editorWindow->grab().toImage().save(test::artifactPath(QStringLiteral("tabs_editor_window.png"))));

    // Choosing the note in the list again only brings its window forward.
    const int row = flow->noteList()->rowOfId(popped);
    ui::click(list->viewport(), list->visualRect(list->model()->index(row, 0)).center());
    ui::settle(300);
    EXPECT_EQ(tabs->tabs().count(), 1);

    // Merging brings the note back into a tab, with what was typed in its window.
    clickTab(tabs, 0, Qt::RightButton);
    ASSERT_TRUE(chooseFromMenu(window.get(), QStringLiteral("merge")));
    ASSERT_TRUE(ui::waitUntil([&] { return tabs->tabs().count() == 2 && tabs->currentNoteId() == popped; }, kSlowTabs));
    EXPECT_TRUE(ui::waitUntil(
        [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (qobject_cast<EditorWindow*>(top) && top->isVisible())
                    return false;
            return true;
        },
        kSlowTabs));
    EditorPane* pane = flow->editorPane();
    ASSERT_TRUE(ui::waitUntil([&] { return paneReady(pane); }, kSlowTabs));
    EXPECT_TRUE(pane->controller()->getLivePlainText().contains(QStringLiteral("Delta sickle")));
    EXPECT_TRUE(storedContains(flow->session()->repo(), popped, QStringLiteral("Delta sickle")));
}

} // namespace
