#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zn {

// Which note is open in which window of this process: the main window is 0, each editor
// window has the positive id it got when it was made. A note is in at most one window.
class WindowRegistry {
public:
    static constexpr qint64 kMainWindow = 0;

    void registerNote(const QString& noteId, qint64 windowId) { _windows.insert(noteId, windowId); }
    void unregisterNote(const QString& noteId) { _windows.remove(noteId); }
    std::optional<qint64> findNoteWindow(const QString& noteId) const;
    // The notes of one window, in no particular order.
    QStringList windowNotes(qint64 windowId) const;
    // Drops every entry of a window that is neither the main window nor a live one.
    void cleanupStaleEntries(const QList<qint64>& liveWindows);
    void clear() { _windows.clear(); }

private:
    QHash<QString, qint64> _windows;
};

} // namespace zn
