#pragma once
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zn {

// One block of another note as a link target: its id, a short preview, its type
// ("paragraph", "heading" + level, "code", "list", "task", "table", "math", "blockquote",
// "image", "hr", ...) and, for headings, the heading text.
struct NoteBlockInfo {
    QString blockId;
    QString preview;
    QString blockType;
    QString headingText;
    bool operator==(const NoteBlockInfo&) const = default;
};

// Where wiki-link completion finds its notes: the titles (and aliases) known to the
// window, the titles that match a query, and the blocks of one note. The main window fills
// it from the vault's note list; an editor without one knows only its own note's title.
class WikiLinkCandidates {
public:
    virtual ~WikiLinkCandidates() = default;
    // Every title followed by the aliases that are not also a title.
    virtual QStringList knownTitles() const = 0;
    // The known titles containing the query (lower case), in list order.
    virtual QStringList suggestions(const QString& query) const;
    // The blocks of the note with that title; none when it cannot be read.
    virtual QCoro::Task<std::optional<std::vector<NoteBlockInfo>>> fetchBlocks(QString title) = 0;
};

} // namespace zn
