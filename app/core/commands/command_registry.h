#pragma once
#include <QHash>
#include <QKeySequence>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace zn {

// Sections of the command palette and the shortcut cheat sheet, in the order shown.
enum class CommandCategory { file, edit, format, insert, navigate, view, tag, vault, help };
// Where a command acts. Descriptive only.
enum class CommandScope { editor, global };

QString toString(CommandCategory category); // "CommandCategory.file"
QString toString(CommandScope scope);       // "CommandScope.editor"

// One trigger key with exactly the flagged modifiers held. `meta` is the Windows key in a
// definition's Windows form (Super on Linux) and Command in the macOS form.
struct KeyActivator {
    Qt::Key key = Qt::Key_unknown;
    bool control = false;
    bool shift = false;
    bool alt = false;
    bool meta = false;

    // Parses "Ctrl+Alt+Shift+Meta+K"-style text; key names as in the command tables
    // ("Backquote", "ArrowUp", "Tab", "Space", "F3", ";", "=", ...). Throws on a bad name.
    static KeyActivator parse(const QString& text);
    QKeySequence toKeySequence() const;
    auto operator<=>(const KeyActivator&) const = default;
};

// One command of the application, described once. Immutable.
struct CommandDef {
    QString id;
    QString labelKey;
    std::optional<QString> descriptionKey;
    CommandCategory category = CommandCategory::edit;
    QString icon; // icon theme name
    std::optional<KeyActivator> shortcut;    // the only one ever bound to keys
    std::optional<KeyActivator> macShortcut; // display only
    CommandScope scope = CommandScope::editor;
    QStringList keywords;
    bool requiresSelection = false;

    // The shortcut as display text: "Ctrl+Shift+A" (Linux form: the Windows key shows as
    // "Super") or "⇧⌘A" (macOS form). None without a shortcut.
    std::optional<QString> formatShortcut(bool mac) const;
    std::optional<QString> formattedShortcut() const { return formatShortcut(false); }
    static QString keyLabel(Qt::Key key, bool mac);
};

using CommandHandler = std::function<void()>;

// Every command of the application by id, the handlers bound to ids, and the ids executed
// most recently. Definitions come from the command tables at start-up; handlers from the
// binders; the two maps are independent. UI thread only.
class CommandRegistry {
public:
    static constexpr int maxRecentCommands = 10;

    static CommandRegistry& instance();
    // A private registry (tests); the process uses instance().
    CommandRegistry() = default;

    // Stores each definition under its id; a repeated id replaces the earlier one in place.
    void registerAll(const std::vector<CommandDef>& definitions);
    void clear();

    std::vector<CommandDef> allCommands() const { return _commands; }
    std::vector<CommandDef> byCategory(CommandCategory category) const;
    std::vector<CommandDef> recentCommands() const;
    const CommandDef* definition(const QString& id) const;

    void bindHandler(const QString& id, CommandHandler handler);
    bool hasHandler(const QString& id) const { return _handlers.contains(id); }
    // Runs the bound handler synchronously and records the id as recent; false without a
    // handler. An exception from the handler passes through and nothing is recorded.
    bool execute(const QString& id);

    // One entry per definition that has a shortcut and a bound handler (Windows form only).
    std::map<KeyActivator, CommandHandler> buildShortcutBindings() const;
    std::optional<QString> getShortcutText(const QString& id) const;
    const QStringList& recentIds() const { return _recentIds; }

private:
    std::vector<CommandDef> _commands;
    QHash<QString, int> _index;
    QHash<QString, CommandHandler> _handlers;
    QStringList _recentIds;
};

} // namespace zn
