#pragma once

namespace zn {

class RichDocEditor;

// Takes every floating overlay of the editor away at once, for the host before it opens a
// dialog or switches panels, and when the document is replaced: the selection toolbar
// (even while its size picker is open), the link preview, the context and link menus, the
// slash menu with its query, the header field menu, the find panel with its fields
// emptied, the formula preview (pinned too) and the wiki-link list. The toast removes
// itself. Removing what is already gone is no error.
void dismissEveryFloatingOverlay(RichDocEditor& editor);

// Focus left the editor: passing tools step aside; menus and panels that took the focus
// stay open.
void dismissOverlaysAfterFocusLoss(RichDocEditor& editor);

} // namespace zn
