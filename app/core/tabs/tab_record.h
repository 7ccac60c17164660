#pragma once
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace zn {

class NoteEntry;

// The open notes of the main window as a row of tabs with one active tab. The entries are
// shared with whoever else shows the note; a note (by file path) is in the row at most
// once. After every operation the active index is 0 for an empty row and otherwise
// inside the row, and the current note is the active tab's note (none when empty).
// Plain data and rules: waiting for editors and asking the user is the caller's part.
class TabRecord {
public:
    using Note = std::shared_ptr<NoteEntry>;

    const std::vector<Note>& tabs() const { return _tabs; }
    int count() const { return int(_tabs.size()); }
    bool isEmpty() const { return _tabs.empty(); }
    int activeIndex() const { return _active; }
    Note current() const;
    Note at(int index) const;
    bool isValid(int index) const { return index >= 0 && index < count(); }
    // -1 when no tab holds the path.
    int indexOfPath(const QString& path) const;
    QStringList paths() const;

    // Appends a tab for a note without one and makes it active; an open note is only activated.
    void openAndActivate(Note note);
    // False (nothing changes) for an index outside the row.
    bool activate(int index);
    // Removes one tab and picks the next current note by the successor rule.
    bool removeAt(int index);
    // Keeps only the tab at index, active. False for an index outside the row.
    bool keepOnly(int index);
    // Removes every tab right of index; the kept tab becomes active when the active one went.
    // False unless a tab lies right of index.
    bool removeRightOf(int index);
    // The dragged tab lands immediately before the tab it was dropped on; the active note
    // stays active.
    void reorder(int from, int to);
    // Cycles the active tab; wraps at both ends.
    void previous();
    void next();
    // Restores a saved row: the notes in order and the active index clamped into it.
    void restore(std::vector<Note> notes, int active);
    void clear();

private:
    std::vector<Note> _tabs;
    int _active = 0;
};

} // namespace zn
