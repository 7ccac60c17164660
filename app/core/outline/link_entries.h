#pragma once
#include "core/outline/backlink_source.h"
#include "core/outline/note_ref.h"

#include <functional>

namespace zn {

using NoteIdFromPath = std::function<QString(const QString& path)>;

// One row of a link list: the other end of a link, resolved against the vault's notes.
struct LinkEntry {
    QString title; // the note's title, or the raw id when no note matches
    std::optional<QString> blockId;
    bool exists = false;
    NoteRef note;
    std::optional<QString> context; // incoming links from the index only
};

// The first note of `all` whose id is `id`; null when none.
NoteRef findNoteById(const QList<NoteRef>& all, const QString& id, const NoteIdFromPath& idFromPath);

// Notes linking to `note`, each listed once with the block and context of its first
// reference; from the title lookup (no block, no context) while the index is not ready.
QList<LinkEntry> incomingLinks(const BacklinkSource& source, const NoteEntry& note, const QList<NoteRef>& all,
                               const NoteIdFromPath& idFromPath);
// Notes `note` links to, one row per distinct target note and block; empty while the
// index is not ready. Links to titles no note bears are listed as not existing.
QList<LinkEntry> outgoingLinks(const BacklinkSource& source, const NoteEntry& note, const QList<NoteRef>& all,
                               const NoteIdFromPath& idFromPath);
// Distinct linking note ids in order of first appearance.
QStringList distinctBacklinkSources(const BacklinkSource& source, const QString& noteId);

} // namespace zn
