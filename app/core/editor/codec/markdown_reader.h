#pragma once
#include "core/editor/document_node.h"
#include "core/editor/list_task_registries.h"

#include <QString>

#include <functional>
#include <vector>

namespace zn {

struct MarkdownReadOptions {
    // Ids for the nodes made; "n_<µs>_<seq>" from a process-wide counter when unset.
    std::function<QString()> newNodeId;
    // Where task reminders found in due comments go; none drops them.
    ListTaskRegistries* registries = nullptr;
    // The default title of a collapsible section without <summary> is Chinese.
    bool chineseUi = false;
};

// The note Markdown reader: the program's own dialect (as exportMarkdown writes it, with
// attachment lines, block references, embeds, <details> sections, "$$" display math and
// mermaid fences) and Markdown from outside (templates, AI text, paste, raw blocks of older
// drafts) to editor nodes. Line-oriented: each line is classified by one ordered list of
// tests; only sections, fences, display math, quotes, tables and image captions span lines.
// Inline Markdown inside a line goes through toDisplayWithStyling.
//
// Never fails on any text and returns at least one node. Pure apart from the id source and
// the registries given; safe on any thread when both are.
//
// Where it deliberately parts from CommonMark/GFM (the dialect's rules are exact):
// - a line feed ends a line: "a\n" is one line, not a line and a blank one;
// - one line is one paragraph; a single line break does not join lines, and each blank line
//   beyond the first of a run keeps an empty-line paragraph;
// - no setext headings, no indented code blocks, no lazy quote continuation, no HTML blocks
//   other than <details> and aligned-image <div> lines, no "~~~" fences;
// - a "#" heading may be indented by at most three spaces and needs text-separating white
//   space (as in CommonMark) but a closing run of "#" stays part of the text;
// - nested lists are flat list items with an indent level (two spaces per level), and a
//   list item's number is not kept; nested quotes ("> >") become one quote;
// - a table's delimiter cells need three dashes ("---", ":---:"), and a table needs two columns;
// - a line of "***", "---" or "___" is a rule even right under a paragraph (no setext);
// - an image alone on its line is a block, and an emphasised line right under it is its
//   caption; image alt parameters (";300;align=center") are read for every address;
// - a task line's trailing "<!-- due:... remind:N -->" comment becomes its reminder.
class MarkdownReader {
public:
    static std::vector<NodePtr> read(const QString& markdown, const MarkdownReadOptions& options = {});
};

// Whether a line may hold inline Markdown worth converting ("$", "~", "<", "*", "`", "[").
bool hasInlineStyles(const QString& line);

// The MIME type named by a file name's extension; "application/octet-stream" when unknown.
QString guessMimeFromName(const QString& name);

} // namespace zn
