#pragma once
#include "core/editor/completion/slash_menu_state.h"
#include "core/editor_shell/insert_menu_items.h"
#include "widgets/rich_doc_editor/keyboard_action.h"
#include "widgets/rich_editor/insert_menu_overlay_list.h"

#include <QColor>
#include <QPointer>

#include <functional>
#include <memory>

namespace zn {

class DocumentView;

// What the slash menu needs of the editor around it.
struct SlashMenuHost {
    std::function<InsertMenuActions()> actions;
    // Why an item cannot be inserted here; empty when it can.
    std::function<QString(const QString& id)> disabledReason;
    std::function<QColor()> paperColor;
    std::function<QColor()> inkColor;
    std::function<void(const QString& message)> toast;
    // Runs after the current frame (the view's event loop by default).
    std::function<void(std::function<void()>)> afterFrame;
};

// The slash menu of one view: "/" typed as a paragraph's first character opens the list
// of insertable blocks next to the caret; letters filter it, Up/Down move the highlight,
// Enter or Tab (or a click) takes the slash command out of the paragraph and runs the
// item's insert, Escape closes it leaving the text, Space closes it and is typed. The
// view must outlive the controller. UI thread only.
class SlashMenuController {
public:
    SlashMenuController(DocumentView& view, SlashMenuHost host);
    ~SlashMenuController();
    SlashMenuController(const SlashMenuController&) = delete;
    SlashMenuController& operator=(const SlashMenuController&) = delete;

    // The composer's selection changed.
    void onSelectionChanged();
    ExecutionInstruction onKey(const QKeyEvent& event);
    void apply(const QString& itemId);
    void close();

    bool isOpen() const { return _state.isOpen(); }
    const SlashMenuState& state() const { return _state; }
    InsertMenuOverlayList* list() const { return _list; }

private:
    void show();
    void hideList();

    DocumentView& _view;
    SlashMenuHost _host;
    SlashMenuState _state;
    QPointer<InsertMenuOverlayList> _list;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace zn
