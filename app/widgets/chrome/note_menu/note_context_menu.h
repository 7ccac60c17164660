#pragma once
#include "theme/color_scheme.h"
#include "widgets/chrome/note_menu/note_menu_items.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace zn {

// Shows the note context menu and runs the chosen command through the callbacks. The
// menu changes nothing itself; only the four batch pin/hide commands flip the flag on
// each listed note first. Entries whose handler is absent are shown disabled, with the
// reason as tooltip. Each flow completes when the chosen command has completed, or at
// once when the menu is dismissed.
class NoteContextMenu {
public:
    static QCoro::Task<void> showSingleSelect(QPointer<QWidget> context, NoteMenuCallbacks callbacks, NoteRef note,
                                              QPoint globalPosition, ColorScheme scheme, SingleSelectFlags flags);
    // `onCancelSelection` runs for "Cancel Selection" (the host ends its selection there).
    static QCoro::Task<void> showMultiSelect(QPointer<QWidget> context, NoteMenuCallbacks callbacks,
                                             QPoint globalPosition, QList<NoteRef> notes, ColorScheme scheme,
                                             std::function<void()> onCancelSelection = {});
    static QCoro::Task<std::optional<QString>> showMoreMenu(QPointer<QWidget> context, QList<MoreMenuItem> items,
                                                            QPoint globalPosition, ColorScheme scheme);
    // The sub-menu with entries whose handler is missing disabled.
    static QCoro::Task<std::optional<QString>> showMoreMenuChecked(QPointer<QWidget> context, QList<MoreMenuItem> items,
                                                                   QPoint globalPosition, ColorScheme scheme,
                                                                   NoteMenuCallbacks callbacks);
    // Runs one command. Single-note ids need `note`, batch ids need `notes`; unknown ids and
    // missing arguments do nothing.
    static QCoro::Task<void> handleAction(QString id, NoteRef note, std::optional<QList<NoteRef>> notes,
                                          NoteMenuCallbacks callbacks);

    static constexpr int kMenuWidth = 250;
    static constexpr int kMoreWidth = 260;
    static constexpr int kMaxHeight = 480;
};

// Waits for the frosted menu's answer; nothing when it is dismissed or cannot open.
QCoro::Task<std::optional<QVariant>> frostedMenuResult(QPointer<QWidget> context, QList<FrostedMenuEntry> entries,
                                                        QPoint globalPosition, int width, int maxHeight,
                                                        ColorScheme scheme);

} // namespace zn
