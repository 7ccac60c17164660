#include "core/commands/command_bindings.h"
#include "core/commands/command_labels.h"
#include "core/commands/command_tables.h"

#include <gtest/gtest.h>

#include <set>

namespace zn {
namespace {

CommandDef def(const QString& id, const char* win = "", const char* mac = "")
{
    CommandDef d;
    d.id = id;
    d.labelKey = QStringLiteral("cmd_x");
    if (*win)
        d.shortcut = KeyActivator::parse(QString::fromUtf8(win));
    if (*mac)
        d.macShortcut = KeyActivator::parse(QString::fromUtf8(mac));
    return d;
}

QStringList idsOf(const std::vector<CommandDef>& defs)
{
    QStringList out;
    for (const auto& d : defs)
        out << d.id;
    return out;
}

TEST(CommandTables, IdsUniqueShortcutsUniquePerFormAndEveryKeyLabelled)
{
    CommandRegistry registry;
    initializeCommands(registry);
    const auto all = registry.allCommands();
    ASSERT_EQ(all.size(), 114u);
    EXPECT_EQ(all[0].id, "file.newNote");
    EXPECT_EQ(all[34].id, "editor.undo");
    EXPECT_EQ(all[95].id, "ai.generateTags");
    EXPECT_EQ(all[103].id, "ai.continueWriting");
    EXPECT_EQ(all.back().id, "ai.extractSummaryCard");

    std::set<QString> ids;
    std::set<KeyActivator> windows, mac;
    const QStringList labelKeys = commandLabelKeys();
    for (const auto& d : all) {
        EXPECT_TRUE(ids.insert(d.id).second) << d.id.toStdString();
        if (d.shortcut) {
            EXPECT_TRUE(windows.insert(*d.shortcut).second) << "shared shortcut: " << d.id.toStdString();
        }
        if (d.macShortcut) {
            EXPECT_TRUE(mac.insert(*d.macShortcut).second) << "shared mac shortcut: " << d.id.toStdString();
        }
        EXPECT_FALSE(d.icon.isEmpty()) << d.id.toStdString();
        for (const auto& key : {std::optional<QString>(d.labelKey), d.descriptionKey}) {
            if (!key)
                continue;
            const auto en = commandLabel(false, *key);
            const auto zh = commandLabel(true, *key);
            ASSERT_TRUE(en && zh) << key->toStdString();
            EXPECT_FALSE(en->isEmpty());
            EXPECT_NE(*en, *zh) << key->toStdString();
        }
    }
    EXPECT_EQ(labelKeys.size(), 221);
    QStringList sorted = labelKeys;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, labelKeys);
    EXPECT_EQ(std::set<QString>(labelKeys.begin(), labelKeys.end()).size(), 221u);
}

TEST(CommandTables, CategoriesHoldTheirCommandsInRegistrationOrder)
{
    CommandRegistry registry;
    initializeCommands(registry);
    const std::pair<CommandCategory, size_t> counts[] = {
        {CommandCategory::file, 12},    {CommandCategory::edit, 19}, {CommandCategory::format, 25},
        {CommandCategory::insert, 15},  {CommandCategory::navigate, 9}, {CommandCategory::view, 18},
        {CommandCategory::tag, 3},      {CommandCategory::vault, 6}, {CommandCategory::help, 7}};
    for (const auto& [category, n] : counts)
        EXPECT_EQ(registry.byCategory(category).size(), n) << toString(category).toStdString();
    EXPECT_EQ(idsOf(registry.byCategory(CommandCategory::tag)),
              (QStringList{"tag.manage", "tag.addToNote", "ai.generateTags"}));
    const auto edit = idsOf(registry.byCategory(CommandCategory::edit));
    EXPECT_EQ(edit.first(), "editor.undo");
    EXPECT_EQ(edit.at(6), "editor.selectAll");
    EXPECT_EQ(edit.at(7), "editor.changeKind");
    EXPECT_EQ(edit.last(), "ai.extractSummaryCard");
    EXPECT_EQ(idsOf(registry.byCategory(CommandCategory::help)).mid(4),
              (QStringList{"ai.openSettings", "ai.openPopover", "ai.openChatPanel"}));
    // Windows-only activators, shared ones and system-specific ones.
    const auto* indent = registry.definition("editor.indent");
    ASSERT_TRUE(indent);
    EXPECT_TRUE(indent->shortcut && !indent->macShortcut);
    EXPECT_EQ(indent->formatShortcut(false), "Tab");
    EXPECT_EQ(indent->formatShortcut(true), "⇥");
    EXPECT_EQ(registry.definition("tab.next")->shortcut, registry.definition("tab.next")->macShortcut);
    EXPECT_EQ(registry.getShortcutText("view.toggleFocusMode"), "F11");
    EXPECT_EQ(registry.definition("view.toggleFocusMode")->formatShortcut(true), "⇧⌘F");
    EXPECT_EQ(registry.getShortcutText("editor.findNext"), "F3");
    EXPECT_EQ(registry.getShortcutText("editor.undo"), std::nullopt);
    EXPECT_EQ(registry.getShortcutText("editor.toggleCode"), "Ctrl+`");
    EXPECT_EQ(registry.getShortcutText("editor.clearFormatting"), "Ctrl+Shift+Space");
    EXPECT_EQ(registry.definition("editor.heading2")->descriptionKey, "cmd_heading_desc");
    EXPECT_EQ(registry.definition("note.style.thisNote")->descriptionKey, std::nullopt);
}

TEST(CommandRegistry, ExecuteRecordsRecentNewestFirstWithoutDuplicatesAtMostTen)
{
    CommandRegistry registry;
    int runs = 0;
    for (int i = 0; i < 11; ++i) {
        registry.registerAll({def(QStringLiteral("c.%1").arg(i))});
        registry.bindHandler(QStringLiteral("c.%1").arg(i), [&runs] { ++runs; });
    }
    registry.bindHandler("no.definition", [] {});
    EXPECT_FALSE(registry.execute("missing"));
    EXPECT_TRUE(registry.recentIds().isEmpty());
    for (int i = 0; i < 11; ++i)
        EXPECT_TRUE(registry.execute(QStringLiteral("c.%1").arg(i)));
    EXPECT_EQ(runs, 11);
    EXPECT_EQ(registry.recentIds().size(), 10);
    EXPECT_EQ(registry.recentIds().first(), "c.10");
    EXPECT_FALSE(registry.recentIds().contains("c.0"));
    registry.execute("c.5");
    registry.execute("c.5");
    EXPECT_EQ(registry.recentIds().count("c.5"), 1);
    EXPECT_EQ(registry.recentIds().first(), "c.5");
    EXPECT_TRUE(registry.execute("no.definition"));
    EXPECT_EQ(registry.recentIds().first(), "no.definition");
    EXPECT_EQ(registry.recentCommands().front().id, "c.5"); // ids without a definition are left out

    registry.bindHandler("c.1", [] { throw std::runtime_error("boom"); });
    const auto before = registry.recentIds();
    EXPECT_THROW(registry.execute("c.1"), std::runtime_error);
    EXPECT_EQ(registry.recentIds(), before);

    registry.clear();
    EXPECT_TRUE(registry.allCommands().empty());
    EXPECT_TRUE(registry.recentCommands().empty());
    EXPECT_TRUE(registry.buildShortcutBindings().empty());
    EXPECT_FALSE(registry.execute("c.5"));
}

TEST(CommandRegistry, ShortcutTextAndBindings)
{
    struct Case {
        const char* win;
        const char* mac;
        bool asMac;
        std::optional<QString> text;
    };
    const Case cases[] = {
        {"Ctrl+Shift+A", "", false, QStringLiteral("Ctrl+Shift+A")},
        {"Ctrl+Shift+A", "Shift+Meta+A", true, QStringLiteral("⇧⌘A")},
        {"Ctrl+Alt+1", "", false, QStringLiteral("Ctrl+Alt+1")},
        {"Ctrl+Alt+1", "Alt+Meta+1", true, QStringLiteral("⌥⌘1")},
        {"Ctrl+Alt+1", "", true, QStringLiteral("⌃⌥1")},
        {"Meta+K", "", false, QStringLiteral("Super+K")},
        {"F3", "", true, QStringLiteral("F3")},
        {"Ctrl+Backquote", "", false, QStringLiteral("Ctrl+`")},
        {"Alt+ArrowUp", "", false, QStringLiteral("Alt+↑")},
        {"", "", false, std::nullopt},
        {"", "", true, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(def("x", c.win, c.mac).formatShortcut(c.asMac), c.text) << c.win << " " << c.mac;

    CommandRegistry registry;
    registry.registerAll({def("a", "Ctrl+B", "Meta+B"), def("b", "Ctrl+X"), def("c")});
    registry.bindHandler("a", [] {});
    registry.bindHandler("c", [] {});
    const auto bindings = registry.buildShortcutBindings();
    ASSERT_EQ(bindings.size(), 1u);
    EXPECT_EQ(bindings.begin()->first, KeyActivator::parse("Ctrl+B"));
    EXPECT_EQ(registry.getShortcutText("c"), std::nullopt);
    EXPECT_EQ(registry.getShortcutText("unknown"), std::nullopt);
    EXPECT_EQ(KeyActivator::parse("Ctrl+Shift+Backquote").toKeySequence(),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_QuoteLeft));
    EXPECT_THROW(KeyActivator::parse("Hyper+K"), std::invalid_argument);
}

TEST(CommandBindings, BindersCoverTheirIdsAndLeaveTheRestUnbound)
{
    CommandRegistry registry;
    initializeCommands(registry);
    CommandBindingContext context(registry);
    QStringList asked;
    auto handlerFor = [&asked](const QString& id) {
        asked << id;
        return CommandHandler([] {});
    };
    context.bindGlobalCommands(handlerFor);
    context.bindEditorCommands(handlerFor);
    EXPECT_EQ(asked.size(), 102);
    const auto bound = context.boundIds(CommandBindingContext::mainEditorContext);
    ASSERT_EQ(bound.size(), 70);
    EXPECT_EQ(bound.first(), "editor.undo");
    EXPECT_EQ(bound.last(), "note.style.kindTheme");
    EXPECT_FALSE(CommandBindingContext::globalIds().contains("view.togglePreview"));
    const QStringList unbound{"ai.generateTags",    "ai.generateSummary", "ai.openSettings",  "editor.cut",
                              "editor.copy",        "editor.paste",       "editor.pastePlainText",
                              "editor.selectAll",   "editor.heading4",    "editor.heading5", "editor.heading6",
                              "editor.formatPainter"};
    int withHandler = 0;
    for (const auto& d : registry.allCommands()) {
        EXPECT_EQ(registry.hasHandler(d.id), !unbound.contains(d.id)) << d.id.toStdString();
        withHandler += registry.hasHandler(d.id);
    }
    EXPECT_EQ(withHandler, 102);
    EXPECT_FALSE(registry.buildShortcutBindings().contains(KeyActivator::parse("Ctrl+X")));
}

TEST(CommandBindings, AnEditorCommandWithoutAnActionStaysUnboundButListed)
{
    CommandRegistry registry;
    initializeCommands(registry);
    CommandBindingContext context(registry);
    context.bindEditorCommands([](const QString& id) {
        return id == QLatin1String("editor.find") ? CommandHandler() : CommandHandler([] {});
    });
    EXPECT_EQ(context.boundIds(CommandBindingContext::mainEditorContext).size(), 70);
    EXPECT_FALSE(registry.hasHandler("editor.find"));
    EXPECT_FALSE(registry.execute("editor.find"));
    EXPECT_TRUE(registry.hasHandler("editor.toggleBold"));
}

TEST(CommandLabels, ExactKeysInBothLanguages)
{
    EXPECT_EQ(commandLabel(false, "cmd_heading4"), "Heading 4");
    EXPECT_EQ(commandLabel(true, "cmd_heading4"), "标题 4");
    EXPECT_EQ(commandLabel(false, "cmd_lock_all_notes_desc"),
              "Re-lock all currently unlocked notes — passwords will be required again");
    EXPECT_EQ(commandLabel(true, "cmd_page_zoom_in_desc"), "页面放大 10%（仅视觉缩放，不改变字号）");
    EXPECT_EQ(commandLabel(false, "menu_note_style"), "Note Style");
    for (const char* key : {"", "CMD_ABOUT", "menu_note_style_desc", "cmd_unknown"}) {
        EXPECT_EQ(commandLabel(false, key), std::nullopt) << key;
        EXPECT_EQ(commandLabel(true, key), std::nullopt) << key;
    }
}

} // namespace
} // namespace zn
