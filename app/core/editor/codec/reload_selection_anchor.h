#pragma once
#include "core/editor/mutable_document.h"
#include "utils/clock.h"

#include <QString>

#include <optional>

namespace zn {

// What the host keeps of the editor's selection across a reload from outside (a sync, the
// Markdown source mode, another window): the selection, the index of its block among the
// body blocks (-1 when unknown) and whether the editor had focus.
struct ReloadAnchor {
    std::optional<DocumentSelection> selection;
    int caretBlockIndex = -1;
    bool hadFocus = false;
};

// The anchor of the editor's present selection in document.
ReloadAnchor captureReloadAnchor(const MutableDocument& document, const std::optional<DocumentSelection>& selection,
                                 bool hadFocus);

// The selection to apply after a reload: the old one where both its nodes survived (offsets
// clamped into them), else a caret at the start of the body block at the same index
// (clamped to the last), else none. The virtual header and footer are never chosen.
std::optional<DocumentSelection> resolveReloadSelection(const MutableDocument& document, int caretBlockIndex,
                                                        const std::optional<DocumentSelection>& selection);

// The position made valid in document, or none when its node is gone: a text offset is
// clamped (downstream when moved), a block position on a text node becomes offset 0, a text
// position on a block node becomes its beginning.
std::optional<DocumentPosition> clampReloadPosition(const MutableDocument& document, const DocumentPosition& position);

// Markdown as the editor's own round trip leaves it comparable: line ends made "\n",
// lines of only U+200B or "<ZWSP>" emptied and trailing blanks of table rows removed
// (outside fences), trailing line feeds reduced to one.
QString normalizeMarkdownForLoopGuard(const QString& markdown);

// Tells the editor's own Markdown, handed out and coming back through the host, from a
// change made outside. mark() remembers the normalised text with the time; isOwnEcho()
// answers whether a text the host hands over is that text within 180 s, and forgets the
// mark when it answers yes or when the mark is that old. One mark at a time. UI thread only.
class ExternalEchoGuard {
public:
    static constexpr qint64 kWindowMs = 180'000;
    explicit ExternalEchoGuard(Clock& clock) : _clock(clock) {}
    void mark(const QString& markdown);
    bool isOwnEcho(const QString& markdown);
    bool hasMark() const { return _markdown.has_value(); }

private:
    Clock& _clock;
    std::optional<QString> _markdown;
    qint64 _markedAtMs = 0;
};

} // namespace zn
