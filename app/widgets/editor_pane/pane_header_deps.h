#pragma once
#include "core/editor/blocks/embed_content.h"
#include "core/editor/completion/wiki_link_candidates.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zn {

class BacklinkSource;

// What the note header and footer of the pane take from the host. Every member may be
// left empty: the footer then lists nothing, tags and links open nothing, covers stay away.
struct PaneHeaderDeps {
    // The vault's link index; its changed() refreshes the header's badge and the footer.
    std::shared_ptr<BacklinkSource> links;
    // The title of a listed note by id; none when the note is not in the note list.
    std::function<std::optional<QString>(const QString& noteId)> listedTitle;
    std::function<void(const QString& noteId)> openNote;
    // The tag editor of a note, at a global position.
    std::function<void(const QString& noteId, QPoint globalPos)> editTags;
    // What an embedded or referenced note shows, by title; none when there is no such note.
    std::function<std::optional<EmbedContent>(const QString& title)> loadNoteContent;
    // The tags a note link's preview card shows, by link target, for a dark or light theme.
    std::function<QList<NotePreviewTag>(const QString& target, bool dark)> noteTagsPreview;
    // The dot colour of a tag (by name) on dark or light paper.
    std::function<QColor(const QString& tag, bool dark)> tagDotColor;
    // The headings and marked blocks of a note by title (the link dialog's block list).
    std::function<QCoro::Task<std::vector<NoteBlockInfo>>(QString title)> fetchNoteBlocks;
    // The bytes of a resource of a note (its cover image); none when missing or unreadable.
    std::function<QCoro::Task<std::optional<QByteArray>>(QString noteId, QString resourceId)> readResource;
    // Keeps image bytes as a new resource of the note (encrypted in the vault); answers its id.
    std::function<QCoro::Task<std::optional<QString>>(QString noteId, QByteArray bytes, QString name)> importResource;
    // The fold toggle of the header's metadata row flips the stored setting.
    std::function<void(bool pinned)> setHeaderMetaPinned;
};

} // namespace zn
