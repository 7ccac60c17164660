#include "core/outline/link_entries.h"

#include <QSet>

namespace zn {

NoteRef findNoteById(const QList<NoteRef>& all, const QString& id, const NoteIdFromPath& idFromPath)
{
    for (const auto& n : all)
        if (n && idFromPath(n->filePath) == id)
            return n;
    return nullptr;
}

QList<LinkEntry> incomingLinks(const BacklinkSource& source, const NoteEntry& note, const QList<NoteRef>& all,
                               const NoteIdFromPath& idFromPath)
{
    QList<LinkEntry> out;
    QSet<QString> taken;
    auto add = [&](const QString& sourceId) -> LinkEntry* {
        if (taken.contains(sourceId))
            return nullptr;
        taken.insert(sourceId);
        LinkEntry e;
        e.note = findNoteById(all, sourceId, idFromPath);
        e.exists = bool(e.note);
        e.title = e.note ? e.note->title() : sourceId;
        out << e;
        return &out.last();
    };
    if (source.isInitialized()) {
        for (const auto& ref : source.backlinksTo(idFromPath(note.filePath))) {
            if (LinkEntry* e = add(ref.noteId)) {
                e->blockId = ref.targetBlockId;
                e->context = ref.context;
            }
        }
    } else {
        for (const auto& id : source.backlinksForTitle(note.title()))
            add(id);
    }
    return out;
}

QList<LinkEntry> outgoingLinks(const BacklinkSource& source, const NoteEntry& note, const QList<NoteRef>& all,
                               const NoteIdFromPath& idFromPath)
{
    QList<LinkEntry> out;
    if (!source.isInitialized())
        return out;
    QSet<QString> taken;
    for (const auto& ref : source.outgoingLinksFrom(idFromPath(note.filePath))) {
        const QString key = ref.targetNoteId + QLatin1Char(':') + ref.targetBlockId.value_or(QString());
        if (taken.contains(key))
            continue;
        taken.insert(key);
        LinkEntry e;
        e.note = findNoteById(all, ref.targetNoteId, idFromPath);
        e.exists = bool(e.note);
        e.title = e.note ? e.note->title() : ref.targetNoteId;
        e.blockId = ref.targetBlockId;
        out << e;
    }
    return out;
}

QStringList distinctBacklinkSources(const BacklinkSource& source, const QString& noteId)
{
    QStringList out;
    if (!source.isInitialized())
        return out;
    for (const auto& ref : source.backlinksTo(noteId))
        if (!out.contains(ref.noteId))
            out << ref.noteId;
    return out;
}

} // namespace zn
