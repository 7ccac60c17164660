#pragma once
#include "core/editor/document_position.h"

#include <QString>

#include <optional>

namespace zn {

class Editor;
class MutableDocument;

// The state of the slash menu of one editor and the decisions it makes: when a selection
// change opens, refilters or closes it, what a key does while it is open, and how a choice
// takes the typed command out of its paragraph. The widget that shows the list keeps one
// and follows what it answers. UI thread only.
class SlashMenuState {
public:
    bool isOpen() const { return _open; }
    const QString& query() const { return _query; }
    const QString& nodeId() const { return _nodeId; }
    int selectedIndex() const { return _selectedIndex; }

    // After each selection change: true when the menu is (still) to be shown for the
    // current query, false when it is to be closed (the state is then reset).
    bool onSelectionChanged(const MutableDocument& document, const std::optional<DocumentSelection>& selection);

    struct KeyOutcome {
        bool consumed = false;  // the key goes no further
        bool refresh = false;   // the highlight moved
        bool close = false;     // the menu closes
        std::optional<QString> apply; // the item to apply
    };
    // A key press or repeat while the menu is open (a closed menu consumes nothing).
    KeyOutcome onKey(int key);

    void close();

private:
    bool _open = false;
    QString _query;
    QString _nodeId;
    int _selectedIndex = 0;
};

// The paragraph and query of a slash command before a collapsed caret: "/" as the
// paragraph's first character followed by word characters up to the caret.
struct SlashTrigger {
    QString nodeId;
    QString query;
};
std::optional<SlashTrigger> slashTriggerAt(const MutableDocument& document,
                                           const std::optional<DocumentSelection>& selection);

// Takes the slash and the typed query out of the paragraph (from its start to the caret,
// or to its end when the caret is elsewhere), keeping its kind and the formatting of the
// rest, and puts the caret at its start; one edit. False when the node is no paragraph.
bool removeSlashCommandText(Editor& editor, const QString& nodeId);

} // namespace zn
