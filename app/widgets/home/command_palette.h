#pragma once
#include "core/commands/command_registry.h"

#include <QDialog>

#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;

namespace zn {

// The command palette: type a few letters and run any registered command. With an empty
// field it lists the recently run commands above all commands; with text it ranks commands
// by their fuzzy score. Up/Down move the highlight (no wrap), Enter runs the highlighted
// command, Escape or a click outside closes it. Commands without a handler show dimmed and
// run nothing. Running closes the palette first and executes on the next turn of the loop.
class CommandPaletteDialog : public QDialog {
    Q_OBJECT
public:
    explicit CommandPaletteDialog(CommandRegistry& registry, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return _search; }
    QListWidget* list() const { return _list; }
    QLabel* emptyLabel() const { return _empty; }
    const std::vector<CommandDef>& results() const { return _results; }
    int selectedIndex() const { return _selected; }
    bool showsRecent() const { return _showRecent; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void reload();
    void rebuildList();
    void moveSelection(int delta);
    void run(const QString& id);

    CommandRegistry& _registry;
    QLineEdit* _search = nullptr;
    QListWidget* _list = nullptr;
    QLabel* _empty = nullptr;
    std::vector<CommandDef> _results;
    std::vector<CommandDef> _recent;
    int _selected = 0;
    bool _showRecent = true;
};

// Opens the palette over `parent` (deleted when closed) and returns it.
CommandPaletteDialog* showCommandPalette(QWidget* parent, CommandRegistry& registry = CommandRegistry::instance());

} // namespace zn
