#include "widgets/chrome/note_menu/note_multi_select.h"

namespace zn {

QList<NoteRef> NoteMultiSelectMixin::getSelectedNotes(const QList<NoteRef>& list) const
{
    QList<NoteRef> out;
    for (const auto& n : list)
        if (n && _set.contains(n->filePath))
            out << n;
    return out;
}

void NoteMultiSelectMixin::add(const QString& path)
{
    if (!_set.contains(path)) {
        _set.insert(path);
        _paths << path;
    }
}

bool NoteMultiSelectMixin::remove(const QString& path)
{
    if (!_set.remove(path))
        return false;
    _paths.removeOne(path);
    return true;
}

void NoteMultiSelectMixin::changed()
{
    if (_onChanged)
        _onChanged();
}

void NoteMultiSelectMixin::enterMultiSelectMode(const NoteEntry& note)
{
    _mode = true;
    add(note.filePath);
    changed();
}

void NoteMultiSelectMixin::exitMultiSelectMode()
{
    _mode = false;
    _paths.clear();
    _set.clear();
    changed();
}

void NoteMultiSelectMixin::toggleNoteSelection(const NoteEntry& note)
{
    if (remove(note.filePath)) {
        if (_paths.isEmpty())
            _mode = false;
    } else {
        add(note.filePath); // never turns the mode on by itself
    }
    changed();
}

void NoteMultiSelectMixin::addNoteToSelection(const NoteEntry& note)
{
    _mode = true;
    add(note.filePath);
    changed();
}

void NoteMultiSelectMixin::removeNoteFromSelection(const NoteEntry& note)
{
    remove(note.filePath);
    if (_paths.isEmpty())
        _mode = false;
    changed();
}

void NoteMultiSelectMixin::selectAllNotes(const QList<NoteRef>& list)
{
    _mode = true;
    for (const auto& n : list)
        if (n)
            add(n->filePath);
    changed();
}

void NoteMultiSelectMixin::invertSelection(const QList<NoteRef>& displayed)
{
    _mode = true;
    QSet<QString> seen;
    QSet<QString> dropped;
    QStringList added;
    for (const auto& n : displayed) {
        if (!n || seen.contains(n->filePath))
            continue; // two entries of one file are one note
        seen.insert(n->filePath);
        if (_set.remove(n->filePath))
            dropped.insert(n->filePath);
        else
            added << n->filePath;
    }
    if (!dropped.isEmpty())
        _paths.removeIf([&](const QString& p) { return dropped.contains(p); });
    for (const auto& p : added)
        add(p);
    if (_paths.isEmpty())
        _mode = false;
    changed();
}

void NoteMultiSelectMixin::selectNotesByTag(const QString& tag, const QList<NoteRef>& list)
{
    _mode = true;
    for (const auto& n : list)
        if (n && n->meta.deriveTagsFromV2().contains(tag))
            add(n->filePath);
    changed();
}

} // namespace zn
