#pragma once
#include <QPoint>

#include <functional>

class QWidget;

namespace zn {

class TabWorkspace;

// What the host offers behind the tab bar's more menu; an absent action shows disabled.
struct TabMoreMenuActions {
    std::function<void()> newNote;      // listed only while a vault is open
    std::function<void()> duplicate;    // the current note
    std::function<void()> moveToTrash;  // the current note
    std::function<void()> copyMarkdown; // the current note
    std::function<void()> history;      // the current note
    std::function<void()> importDocuments;
    std::function<bool()> vaultOpen;
};

// The tab's context menu at a screen position: open in a new window, close, close others,
// close to the right, and merging all windows here in tab mode.
void showTabContextMenu(TabWorkspace* tabs, int index, QPoint globalPos);
// The more menu under the bar's more button.
void showTabMoreMenu(TabWorkspace* tabs, QPoint globalPos, const TabMoreMenuActions& actions);
// A list of the open tabs; choosing one activates it.
void showOpenedTabsList(TabWorkspace* tabs);

} // namespace zn
