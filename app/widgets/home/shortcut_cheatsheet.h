#pragma once
#include "core/commands/command_registry.h"

#include <QDialog>

#include <map>
#include <vector>

class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace zn {

// The commands of a category that the cheat sheet lists: those with a shortcut in the chosen
// notation (Mac: the Mac shortcut, else the default), filtered by the query (lower-cased, not
// trimmed) against label, shortcut text and keywords.
std::vector<CommandDef> cheatsheetRows(const CommandRegistry& registry, CommandCategory category,
                                       const QString& query, bool mac);
QString categoryLabel(CommandCategory category);

// Every command with a keyboard shortcut, by category, with a search field and a switch
// between the Windows and Mac notations. Shows only; runs nothing. Escape, the close button
// or a click outside closes it; nothing of its state survives closing.
class ShortcutCheatsheetDialog : public QDialog {
    Q_OBJECT
public:
    explicit ShortcutCheatsheetDialog(const CommandRegistry& registry, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return _search; }
    QToolButton* winButton() const { return _win; }
    QToolButton* macButton() const { return _mac; }
    bool macNotation() const { return _macFlag; }
    // The header button of a shown category (null when the category is not shown).
    QToolButton* sectionHeader(CommandCategory category) const;
    // The shortcut texts and labels of a shown, expanded category ("Ctrl+N  New Note").
    QStringList shownRows(CommandCategory category) const;
    QLabel* emptyLabel() const { return _empty; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();

    const CommandRegistry& _registry;
    QLineEdit* _search = nullptr;
    QToolButton* _win = nullptr;
    QToolButton* _mac = nullptr;
    QLabel* _empty = nullptr;
    QWidget* _listHost = nullptr;
    QVBoxLayout* _listLayout = nullptr;
    bool _macFlag = false;
    std::map<CommandCategory, bool> _expanded;
    std::map<CommandCategory, QToolButton*> _headers;
    std::map<CommandCategory, QStringList> _rows;
};

// Opens the cheat sheet over `parent` (deleted when closed) and returns it.
ShortcutCheatsheetDialog* showShortcutCheatsheet(QWidget* parent,
                                                 const CommandRegistry& registry = CommandRegistry::instance());

} // namespace zn
