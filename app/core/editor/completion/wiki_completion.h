#pragma once
#include "core/editor/completion/wiki_link_candidates.h"
#include "core/editor/document_position.h"

#include <QString>

#include <optional>
#include <vector>

namespace zn {

class MutableDocument;
class ParagraphNode;

// One row of the wiki-link list: the target to write, the label shown, the visible text
// of the written link, and the block type of a heading or block row (none for a title).
struct WikiCompletion {
    QString insertText;
    QString label;
    QString displayText;
    std::optional<QString> kind;
    bool operator==(const WikiCompletion&) const = default;
};

// What the text before the caret asks of the completion: the offset where the replaced
// text begins and the query ("alp" after "[[alp"; "Alpha#in" or "Alpha#^x" for the
// headings or blocks of a note). None: the list closes.
struct WikiTrigger {
    QString nodeId;
    int start = 0;
    QString query;
};
std::optional<WikiTrigger> wikiTriggerAt(const MutableDocument& document,
                                         const std::optional<DocumentSelection>& selection);

// The start of the first wiki-link span of the paragraph that covers offset (both ends
// included); none for a negative offset, an empty text or no such span.
std::optional<int> wikiLinkSpanStartCovering(const ParagraphNode& paragraph, int offset);

// The heading rows (or, in block mode, every block) of a note for a query, in the note's
// order. Inside the note itself the link text is the label alone.
std::vector<WikiCompletion> buildInlineWikiCompletions(bool blockMode, const std::vector<NoteBlockInfo>& blocks,
                                                       const QString& title, bool linkingSelf, const QString& query);

// A query with "#": the note part (trimmed), whether it asks for blocks ("#^"), the rest.
struct WikiHeadingQuery {
    QString note;
    bool blockMode = false;
    QString rest;
};
std::optional<WikiHeadingQuery> parseWikiHeadingQuery(const QString& query);

} // namespace zn
