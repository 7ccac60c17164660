#pragma once
#include <QString>

#include <vector>

namespace zn {

// One merged area of a table: 0-based, both ends inclusive.
struct MergeRegion {
    int startRow = 0;
    int startCol = 0;
    int endRow = 0;
    int endCol = 0;
    bool operator==(const MergeRegion&) const = default;
};
using TableMergeRegions = std::vector<std::vector<MergeRegion>>; // one list per table, in order

// Pasted HTML (a web page, a word processor, a spreadsheet) as the note's Markdown dialect:
// headings, paragraphs, nested lists and tasks, quotes, code blocks, tables, rules, links,
// images and inline styles (bold, italic, underline, strike, code, superscript, subscript,
// also from style attributes). Each line is one block; scripts, styles and comments go.
//
// Tables: a cell spanning columns is spread over that many cells (at most kMaxColspan),
// rows spans are dropped from the grid, and `tables` lists the merged areas of each table
// written (one entry per Markdown table, in order). A paste builds at most kMaxTableCells
// cells; the rows beyond stop the table there. Pure; any thread.
struct HtmlMarkdown {
    QString markdown;
    TableMergeRegions tables;
    bool truncated = false; // a table hit the cell cap
};

class HtmlToMarkdown {
public:
    static constexpr int kMaxColspan = 1000;
    static constexpr int kMaxRegionSpan = 50;
    static constexpr int kMaxTableCells = 250000;

    static HtmlMarkdown convert(const QString& html);
    // Merge regions of every table of the HTML, in document order; bare <tr> rows without a
    // <table> count as one table (a spreadsheet's clipboard).
    static TableMergeRegions extractMergedCells(const QString& html);
};

// Whether pasted HTML carries markup worth converting (lists, tables, headings, styles...).
bool htmlHasRichTags(const QString& html);

} // namespace zn
