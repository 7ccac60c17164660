#pragma once
#include "widgets/chrome/note_menu/note_menu_callbacks.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <functional>

namespace zn {

// The note list's multi-selection: a mode flag and the selected notes, keyed by note file
// path so a selection survives a rescan that replaces the entries. Every change runs
// inside the host's change notification (`onChanged`, called once per operation after the
// change). The mode may be on with nothing selected; exitMultiSelectMode always empties
// the set. UI thread only.
class NoteMultiSelectMixin {
public:
    explicit NoteMultiSelectMixin(std::function<void()> onChanged = {}) : _onChanged(std::move(onChanged)) {}

    bool isMultiSelectMode() const { return _mode; }
    // In insertion order.
    const QStringList& selectedNotePaths() const { return _paths; }

    bool isNoteSelected(const NoteEntry& note) const { return _set.contains(note.filePath); }
    // The notes of `list` that are selected, in the list's order.
    QList<NoteRef> getSelectedNotes(const QList<NoteRef>& list) const;

    void enterMultiSelectMode(const NoteEntry& note);
    void exitMultiSelectMode();
    void toggleNoteSelection(const NoteEntry& note);
    void addNoteToSelection(const NoteEntry& note);
    void removeNoteFromSelection(const NoteEntry& note);
    void selectAllNotes(const QList<NoteRef>& list);
    void invertSelection(const QList<NoteRef>& displayed);
    void selectNotesByTag(const QString& tag, const QList<NoteRef>& list);

private:
    void add(const QString& path);
    bool remove(const QString& path);
    void changed();

    std::function<void()> _onChanged;
    QStringList _paths; // order of selection
    QSet<QString> _set; // membership, so select-all over a large vault stays linear
    bool _mode = false;
};

} // namespace zn
