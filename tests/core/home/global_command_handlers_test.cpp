#include "core/commands/command_tables.h"
#include "core/home/global_command_handlers.h"

#include <gtest/gtest.h>

using namespace zn;

TEST(GlobalCommands, TabCyclingWrapsAtBothEndsAndNeedsTwoTabs)
{
    struct Case {
        const char* id;
        int count;
        int active;
        int expected; // -1: nothing happens
    };
    const Case cases[] = {
        {"tab.next", 3, 2, 0}, {"tab.previous", 3, 0, 2}, {"tab.next", 3, 0, 1},
        {"tab.next", 1, 0, -1}, {"tab.previous", 1, 0, -1}, {"tab.next", 0, 0, -1},
    };
    for (const Case& c : cases) {
        int switched = -1;
        GlobalCommandHooks hooks;
        hooks.tabCount = [&] { return c.count; };
        hooks.activeTabIndex = [&] { return c.active; };
        hooks.switchToTab = [&](int i) { switched = i; };
        hooks.closeTab = [](int) {};
        globalCommandHandler(QString::fromLatin1(c.id), hooks)();
        EXPECT_EQ(switched, c.expected) << c.id << " " << c.count << " " << c.active;
    }
}

TEST(GlobalCommands, NoteCommandsNeedACurrentNoteAndMissingOperationsStayUnbound)
{
    CommandRegistry registry;
    initializeCommands(registry);
    bool hasNote = false;
    QStringList ran;
    GlobalCommandHooks hooks;
    hooks.hasCurrentNote = [&] { return hasNote; };
    for (const char* id : {"file.export", "list.duplicate", "list.rename", "file.newNote"})
        hooks.actions.insert(QString::fromLatin1(id), [&ran, id] { ran << QString::fromLatin1(id); });
    bindGlobalCommandHandlers(registry, hooks);

    for (const char* id : {"file.export", "file.print", "list.duplicate", "list.rename"})
        EXPECT_TRUE(registry.execute(QString::fromLatin1(id)));
    EXPECT_TRUE(ran.isEmpty()); // without a note nothing happens
    registry.execute("file.newNote");
    EXPECT_EQ(ran, QStringList{"file.newNote"});

    hasNote = true;
    ran.clear();
    registry.execute("file.print"); // the same panel as export
    registry.execute("list.duplicate");
    EXPECT_EQ(ran, (QStringList{"file.export", "list.duplicate"}));

    EXPECT_FALSE(registry.hasHandler("vault.sync"));
    EXPECT_FALSE(registry.execute("vault.sync"));
}

TEST(GlobalCommands, GraphOpensAsAPageWhenNarrow)
{
    bool narrow = true;
    QString opened;
    GlobalCommandHooks hooks;
    hooks.isNarrowLayout = [&] { return narrow; };
    hooks.openGraphPage = [&] { opened = "page"; };
    hooks.showGraphView = [&] { opened = "view"; };
    const CommandHandler graph = globalCommandHandler("navigate.graphView", hooks);
    graph();
    EXPECT_EQ(opened, QStringLiteral("page"));
    narrow = false;
    graph();
    EXPECT_EQ(opened, QStringLiteral("view"));
}
