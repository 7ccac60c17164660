#pragma once
#include <QString>

#include <optional>

namespace zn {

class DocumentComposer;
class Editor;

// The one writer of wiki links in paragraph text. Replaces the characters start..end-1
// of the paragraph by displayText (the target when empty) carrying a wiki link to target,
// drops spans that met the replaced range whole, puts the caret right after the link and
// takes the link out of the typing styles. False (nothing written) for a blank target or
// a node that is no paragraph.
bool insertWikiLinkCore(Editor& editor, const QString& displayText, const QString& nodeId, int end, int start,
                        const QString& target);

// Text typed after a new link is not part of it.
void removeWikiLinkFromComposerPreferences(DocumentComposer& composer);

// A title chosen from the list is first written as the plain text "[[Title]]" with the
// caret before its "]]"; once the caret leaves that spot the text becomes link text.
class PendingWikiLink {
public:
    bool isPending() const { return _target && _nodeId && _start; }
    void set(const QString& target, const QString& nodeId, int start);
    void clear();

    // On every selection change: finalises the link unless the caret still stands right
    // before its "]]". A link whose text was edited stays plain text.
    void maybeFinalize(Editor& editor);
    void finalize(Editor& editor);

private:
    std::optional<QString> _target;
    std::optional<QString> _nodeId;
    std::optional<int> _start;
};

// Applies a row of the wiki-link list at the caret (its paragraph): a heading or block
// target ("#" inside) is written as a link at once, replacing from start to the caret
// and a "]]" that follows it; a note title becomes a pending link. False when there is
// no caret in a paragraph. titleWritten tells the caller the list must not reopen for
// the text it just wrote.
bool applyWikiCompletion(Editor& editor, PendingWikiLink& pending, const QString& insertText, int start,
                         const QString& displayText, bool* titleWritten = nullptr);

} // namespace zn
