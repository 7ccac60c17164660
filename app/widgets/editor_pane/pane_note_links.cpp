#include "widgets/editor_pane/pane_note_links.h"

#include "core/outline/backlink_source.h"

#include <QSet>

namespace zn {

namespace {

BacklinkEntry paneLinkRow(const QString& noteId, std::optional<QString> blockId, const ListedTitleLookup& listedTitle)
{
    const std::optional<QString> title = listedTitle ? listedTitle(noteId) : std::nullopt;
    return BacklinkEntry{noteId, title.value_or(noteId), std::move(blockId), title.has_value()};
}

} // namespace

QList<BacklinkEntry> outgoingNoteLinks(const QString& noteId, const BacklinkSource& links,
                                       const ListedTitleLookup& listedTitle)
{
    QList<BacklinkEntry> out;
    if (!links.isInitialized())
        return out;
    QSet<QString> seen;
    for (const BacklinkRef& ref : links.outgoingLinksFrom(noteId)) {
        const QString key = ref.targetNoteId + QLatin1Char(':') + ref.targetBlockId.value_or(QString());
        if (seen.contains(key))
            continue;
        seen.insert(key);
        out.push_back(paneLinkRow(ref.targetNoteId, ref.targetBlockId, listedTitle));
    }
    return out;
}

QList<BacklinkEntry> incomingNoteLinks(const QString& noteId, const QString& title, const BacklinkSource& links,
                                       const ListedTitleLookup& listedTitle)
{
    QList<BacklinkEntry> out;
    QSet<QString> seen;
    if (links.isInitialized()) {
        for (const BacklinkRef& ref : links.backlinksTo(noteId)) {
            if (seen.contains(ref.noteId))
                continue;
            seen.insert(ref.noteId);
            out.push_back(paneLinkRow(ref.noteId, ref.targetBlockId, listedTitle));
        }
        return out;
    }
    for (const QString& source : links.backlinksForTitle(title)) {
        if (seen.contains(source))
            continue;
        seen.insert(source);
        out.push_back(paneLinkRow(source, std::nullopt, listedTitle));
    }
    return out;
}

} // namespace zn
