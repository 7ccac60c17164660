#include "widgets/home/command_palette.h"
#include "widgets/home/home_page_fixture.h"
#include "widgets/home/shortcut_cheatsheet.h"
#include "widgets/home/welcome_dialog.h"

#include <QClipboard>
#include <QPointer>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace zn;

namespace {

template <typename D>
D* openDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<D*>(w); d && d->isVisible())
            return d;
    }
    return nullptr;
}

} // namespace

TEST(HomeKeys, GlobalKeysActOnceAheadOfTheCommandShortcuts)
{
    int activity = 0, clipboardArms = 0, reminders = 0;
    bool locked = false;
    test::HomeFixture f([&](HomePage::Hooks& h) {
        h.feedActivity = [&] { ++activity; };
        h.isAutoLocked = [&] { return locked; };
        h.armClipboardClear = [&] { ++clipboardArms; };
        h.quickReminder = [&] { ++reminders; };
    });
    ASSERT_TRUE(f.registry->hasHandler("view.toggleSidebar")); // the same keys are a bound command too
    ASSERT_TRUE(f.registry->hasHandler("view.toggleFocusMode"));

    f.editor->setFocus();
    test::pressKey(f.editor, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(f.page->viewState().sidebarCollapsed);
    test::pressKey(&f.window, Qt::Key_B, Qt::MetaModifier | Qt::ShiftModifier); // no focus needed, Meta counts
    EXPECT_FALSE(f.page->viewState().sidebarCollapsed);

    test::pressKey(f.editor, Qt::Key_F11);
    EXPECT_TRUE(f.page->viewState().focusMode);
    test::pressKey(f.editor, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(f.page->viewState().focusMode);

    // Copy still copies; the clipboard timer is armed on the side.
    f.search->setText("secret");
    f.search->selectAll();
    f.search->setFocus();
    QApplication::clipboard()->clear();
    test::pressKey(f.search, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboardArms, 1);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("secret"));

    // An intent key no command takes.
    test::pressKey(f.editor, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(reminders, 1);

    // Auto-locked: still activity, nothing armed.
    locked = true;
    const int before = activity;
    test::pressKey(f.search, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboardArms, 1);
    EXPECT_GT(activity, before);
}

TEST(HomeKeys, CtrlPOpensTheLibrarySearchWithTheSidebarShown)
{
    int focusRequests = 0;
    test::HomeFixture f([&](HomePage::Hooks& h) { h.focusLibrarySearch = [&] { ++focusRequests; }; });
    f.page->updateViewState([](HomeViewState& s) {
        s.sidebarCollapsed = true;
        s.searchBarHidden = true;
        s.activity = ActivityItem::tags;
        s.switchToDimension(NavDimension::tags);
    });
    test::pressKey(f.editor, Qt::Key_P, Qt::ControlModifier);
    const HomeViewState& s = f.page->viewState();
    EXPECT_FALSE(s.sidebarCollapsed);
    EXPECT_FALSE(s.searchBarHidden);
    EXPECT_EQ(s.activity, ActivityItem::library);
    EXPECT_EQ(s.navDimension, NavDimension::all);
    EXPECT_EQ(focusRequests, 1);
}

TEST(CommandPalette, OpensWithItsShortcutNarrowsAsYouTypeAndRunsOnEnter)
{
    test::HomeFixture f;
    test::pressKey(f.editor, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    CommandPaletteDialog* palette = openDialog<CommandPaletteDialog>();
    ASSERT_NE(palette, nullptr);
    EXPECT_FALSE(palette->showsRecent()); // nothing run yet: no section headers
    const size_t all = palette->results().size();
    EXPECT_EQ(all, f.registry->allCommands().size());

    test::typeText(palette->searchField(), "togglesideb");
    ASSERT_FALSE(palette->results().empty());
    EXPECT_LT(palette->results().size(), all);
    EXPECT_EQ(palette->results().front().id, QStringLiteral("view.toggleSidebar"));
    test::pressKey(palette->searchField(), Qt::Key_Return);
    EXPECT_TRUE(test::waitUntil([] { return openDialog<CommandPaletteDialog>() == nullptr; }));
    EXPECT_TRUE(test::waitUntil([&] { return f.page->viewState().sidebarCollapsed; }));

    // Next time the command is among the recent ones, above all commands.
    palette = static_cast<CommandPaletteDialog*>(f.page->showCommandPalette());
    ASSERT_NE(palette, nullptr);
    EXPECT_TRUE(palette->showsRecent());
    EXPECT_EQ(palette->list()->item(1)->data(Qt::UserRole + 1).toString(), QStringLiteral("view.toggleSidebar"));

    // Arrows stop at the ends; a dimmed command closes the palette and runs nothing.
    test::pressKey(palette->searchField(), Qt::Key_Up);
    EXPECT_EQ(palette->selectedIndex(), 0);
    palette->searchField()->setText(QStringLiteral("editor.cut"));
    EXPECT_EQ(palette->results().front().id, QStringLiteral("editor.cut"));
    EXPECT_FALSE(f.registry->hasHandler("editor.cut"));
    test::pressKey(palette->searchField(), Qt::Key_Return);
    EXPECT_TRUE(test::waitUntil([] { return openDialog<CommandPaletteDialog>() == nullptr; }));

    palette = static_cast<CommandPaletteDialog*>(f.page->showCommandPalette());
    palette->searchField()->setText(QStringLiteral("zzqqxx"));
    EXPECT_TRUE(palette->emptyLabel()->isVisible());
    test::pressKey(palette->searchField(), Qt::Key_Down);
    EXPECT_EQ(palette->selectedIndex(), 0);
    test::pressKey(palette->searchField(), Qt::Key_Escape);
    EXPECT_TRUE(test::waitUntil([] { return openDialog<CommandPaletteDialog>() == nullptr; }));
}

TEST(ShortcutCheatsheet, F1ListsShortcutsBySectionWithSearchAndNotation)
{
    test::HomeFixture f;
    test::pressKey(f.editor, Qt::Key_F1);
    ShortcutCheatsheetDialog* sheet = openDialog<ShortcutCheatsheetDialog>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->macNotation());
    EXPECT_TRUE(sheet->shownRows(CommandCategory::help).join('\n').contains(QStringLiteral("Ctrl+Shift+P")));
    EXPECT_EQ(sheet->sectionHeader(CommandCategory::vault), nullptr); // no vault command has a shortcut

    // "ctrl" matches shortcut texts only in the Windows notation; Chinese keywords match too.
    sheet->searchField()->setText(QStringLiteral("ctrl+shift+p"));
    EXPECT_EQ(sheet->shownRows(CommandCategory::help).size(), 1);
    sheet->macButton()->click();
    EXPECT_TRUE(sheet->emptyLabel()->isVisible());
    sheet->searchField()->setText(QStringLiteral("命令"));
    EXPECT_FALSE(sheet->shownRows(CommandCategory::help).isEmpty());
    EXPECT_TRUE(sheet->shownRows(CommandCategory::help).first().contains(QStringLiteral("⇧⌘P")));

    // A collapsed section keeps its header and count.
    sheet->searchField()->clear();
    sheet->winButton()->click();
    QToolButton* file = sheet->sectionHeader(CommandCategory::file);
    ASSERT_NE(file, nullptr);
    const QString header = file->text();
    file->click();
    test::settle();
    EXPECT_TRUE(sheet->shownRows(CommandCategory::file).isEmpty());
    EXPECT_EQ(sheet->sectionHeader(CommandCategory::file)->text(), header);

    test::pressKey(sheet->searchField(), Qt::Key_Escape);
    EXPECT_TRUE(test::waitUntil([] { return openDialog<ShortcutCheatsheetDialog>() == nullptr; }));
}

TEST(WelcomeDialog, ThreePagesEndWithGetStarted)
{
    test::HomeFixture f;
    QPointer<WelcomeDialog> dialog = static_cast<WelcomeDialog*>(f.page->showWelcomeDialog());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->currentPage(), 0);
    EXPECT_FALSE(dialog->previousButton()->isVisible());
    EXPECT_EQ(dialog->nextButton()->text(), QStringLiteral("Next"));
    dialog->nextButton()->click();
    dialog->nextButton()->click();
    EXPECT_EQ(dialog->currentPage(), 2);
    EXPECT_TRUE(dialog->previousButton()->isVisible());
    EXPECT_EQ(dialog->nextButton()->text(), QStringLiteral("Get Started"));
    dialog->previousButton()->click();
    dialog->previousButton()->click();
    EXPECT_FALSE(dialog->previousButton()->isVisible());
    dialog->setCurrentPage(2);
    dialog->nextButton()->click();
    EXPECT_TRUE(test::waitUntil([&] { return dialog.isNull(); }));
}

TEST(HelpMenu, OffersTheTourTheShortcutsAndWhatIsWired)
{
    int about = 0;
    test::HomeFixture f([&](HomePage::Hooks& h) { h.showAbout = [&] { ++about; }; });
    std::unique_ptr<QMenu> menu(f.page->buildHelpMenu(nullptr));
    QStringList labels;
    for (QAction* a : menu->actions())
        labels << a->text();
    EXPECT_EQ(labels, (QStringList{"Feature Tour", "Keyboard Shortcuts", "About"})); // no user guide wired
    menu->actions().at(1)->trigger();
    EXPECT_NE(openDialog<ShortcutCheatsheetDialog>(), nullptr);
    openDialog<ShortcutCheatsheetDialog>()->close();
    menu->actions().at(0)->trigger();
    QPointer<WelcomeDialog> tour = f.page->findChild<WelcomeDialog*>();
    ASSERT_TRUE(tour);
    tour->reject();
    menu->actions().at(2)->trigger();
    EXPECT_EQ(about, 1);
    EXPECT_TRUE(test::waitUntil([&] { return tour.isNull() && openDialog<ShortcutCheatsheetDialog>() == nullptr; }));
}
