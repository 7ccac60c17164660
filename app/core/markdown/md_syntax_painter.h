#pragma once
#include <QList>
#include <QString>

namespace zn {

// What a painted stretch of Markdown source is; the view maps each kind to a look.
enum class MdRunKind : quint8 {
    fenceLine,
    code,
    codeComment,
    codeString,
    codeKeyword,
    codeNumber,
    tableCell,
    tablePipe,
    callout,
    rule,
    quotePrefix,
    quoteBody,
    headingMarker,
    heading, // level in MdRun::level (1 to 4; deeper headings look like 4)
    taskMarker,
    taskDoneText,
    bulletIndent,
    bullet, // level in MdRun::level (0, 1, 2 and deeper)
    inlineCode,
    bold,
    italic,
    strike,
    link,
    math,
};

struct MdRun {
    int start = 0; // offsets within the line
    int end = 0;
    MdRunKind kind = MdRunKind::code;
    int level = 0;
    bool operator==(const MdRun&) const = default;
};

// Paints one line of Markdown source (without its line break). inFence carries whether a
// fenced code block is open from one line to the next: every construct the painter knows
// lies within one line, so a line and that flag are all it needs. The runs never overlap
// and come sorted by start.
QList<MdRun> paintMarkdownLine(const QString& line, bool& inFence);

} // namespace zn
