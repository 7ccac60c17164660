#pragma once
#include "core/editor/blocks/note_footer_block.h"

#include <functional>
#include <optional>

namespace zn {

class BacklinkSource;

using ListedTitleLookup = std::function<std::optional<QString>(const QString& noteId)>;

// The notes this note links to: one row per distinct pair of note and block, in index
// order; titled with the listed note's title, or the raw id and marked missing when the
// note is not listed. Empty while the index is not ready.
QList<BacklinkEntry> outgoingNoteLinks(const QString& noteId, const BacklinkSource& links,
                                       const ListedTitleLookup& listedTitle);

// The notes that link to this one: one row per linking note (its first link's block).
// While the index is not ready, the notes whose wiki links name the title, without blocks.
QList<BacklinkEntry> incomingNoteLinks(const QString& noteId, const QString& title, const BacklinkSource& links,
                                       const ListedTitleLookup& listedTitle);

} // namespace zn
