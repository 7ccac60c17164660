#pragma once
#include "widgets/chrome/menu/frosted_menu_entry.h"
#include "widgets/chrome/note_menu/note_menu_callbacks.h"

#include <QList>
#include <optional>

namespace zn {

struct ColorScheme;

// One entry of a "More..." sub-menu.
struct MoreMenuItem {
    QString id;
    QString label;
    QString icon;
    QString group;
    bool enabled = true;
    std::optional<QString> shortcut;
};

struct SingleSelectFlags {
    bool showOpenInNewWindow = false;
    bool isPinnedToStatusBar = false;
    bool showStatusBarPin = false;
    // Whether the note has a live reminder (its own or a linked one); the reminders side
    // knows, so the host tells. Unset: the note's own reminder time decides.
    std::optional<bool> hasReminder;
};

// Builds the entry lists of the note context menu from the note's current metadata and
// the current language. Entry values are the command ids.
class NoteMenuItems {
public:
    static QList<FrostedMenuEntry> buildSingleSelect(const NoteEntry& note, const ColorScheme& scheme,
                                                     const SingleSelectFlags& flags);
    static QList<MoreMenuItem> buildSingleSelectMore();
    static QList<FrostedMenuEntry> buildMultiSelect(const QList<NoteRef>& notes, int count, const ColorScheme& scheme);
    static QList<MoreMenuItem> buildMultiSelectMore(int count);
    // The grouped sub-menu: a heading per group, a separator before every group but the first.
    static QList<FrostedMenuEntry> moreEntries(const QList<MoreMenuItem>& items);
};

} // namespace zn
