// The main window knows the program's commands from its start: the palette lists them and
// their keys are bound, without any test or other window filling the registry first.
#include "core/commands/command_registry.h"
#include "main/support/main_window_fixture.h"
#include "widgets/home/command_palette.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace zn;
namespace ui = zn::test::ui;

namespace {

struct GlobalCommandsStartupTest : test::mainwin::MainWindowTest {};

TEST_F(GlobalCommandsStartupTest, ThePaletteListsTheGlobalCommandsAndTheirKeysAreBound)
{
    CommandRegistry::instance().clear(); // as a fresh process starts
    auto window = test::mainwin::startWindow();
    HomePage* page = window->notesApp()->homePage();
    ASSERT_TRUE(ui::waitUntil([&] { return page->currentScreen() == HomeScreen::vaultGate; }, test::mainwin::kSlowWait));
    ASSERT_TRUE(ui::waitUntil([] { return CommandRegistry::instance().hasHandler(QStringLiteral("help.commandPalette")); }));

    // The palette's own key is among the window's shortcuts.
    bool paletteKeyBound = false;
    for (const auto& [key, handler] : CommandRegistry::instance().buildShortcutBindings())
        paletteKeyBound = paletteKeyBound || key.toKeySequence() == QKeySequence(QStringLiteral("Ctrl+Shift+P"));
    EXPECT_TRUE(paletteKeyBound);
    auto* palette = qobject_cast<CommandPaletteDialog*>(page->showCommandPalette());
    ASSERT_NE(palette, nullptr);
    ui::keyClicks(palette->searchField(), QStringLiteral("export"));
    std::vector<QString> ids;
    for (const CommandDef& c : palette->results())
        ids.push_back(c.id);
    EXPECT_NE(std::find(ids.begin(), ids.end(), QStringLiteral("file.export")), ids.end());
    palette->close();
}

} // namespace
