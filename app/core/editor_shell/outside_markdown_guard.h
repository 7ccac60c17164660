#pragma once
#include <QString>
#include <QtGlobal>

#include <optional>

namespace zn {

class ExternalEchoGuard;

// What the editor does with Markdown its host hands back after a rebuild.
enum class OutsideMarkdownDecision {
    ownEcho,       // the editor's own export came back: remember it, the document is clean
    unchanged,     // the same as the last export: nothing to do
    tableEditRace, // a table edit of the last 45 s would be lost: keep the document, count it clean
    typing,        // the user typed in the last 5 s: keep the document and its dirty state
    focusInside,   // keyboard focus is inside the editor: keep the document
    reload,        // a real outside change: rebuild the document from the Markdown
};

struct OutsideMarkdownInput {
    QString markdown;     // the new Markdown from the host
    QString lastExported; // the Markdown the editor last exported or loaded
    std::optional<qint64> lastTableMutationMs;
    std::optional<qint64> lastKeyEventMs;
    bool focusInside = false;
    qint64 nowMs = 0;
};

// Tells the editor's own echoes and concurrent local work from real outside changes. The
// echo guard's mark is consumed when the text is the own echo and dropped once it is
// 180 s old. Comparisons use the loop-guard normalisation (line ends, empty-line markers).
class OutsideMarkdownGuard {
public:
    static constexpr qint64 kTableEditWindowMs = 45'000;
    static constexpr qint64 kTypingWindowMs = 5'000;

    static OutsideMarkdownDecision decide(const OutsideMarkdownInput& input, ExternalEchoGuard& echo);
};

QString toString(OutsideMarkdownDecision decision);

} // namespace zn
