#pragma once
#include "core/editor/mutable_document.h"

#include <QString>

namespace zn {

// What the export needs of the editor's load state: while a long note is still being
// built in the background the document is incomplete, so the export hands back the
// Markdown being loaded (or the last Markdown) instead of reading it.
struct MarkdownExportState {
    bool backgroundLoad = false;
    QString pendingMarkdown;
    QString lastMarkdown;
};

// The whole document as the note's Markdown with the program's own extensions (task due
// comments, image size and alignment, collapsible <details>, canvas and deck fences,
// embeds and block references). Lines end with "\n"; one Markdown line is one paragraph.
// Pure: reads the nodes and their document's registries (task due times), changes nothing.
QString exportMarkdown(const QList<NodePtr>& nodes, const ListTaskRegistries& registries,
                       const MarkdownExportState& state = {});
inline QString exportMarkdown(const MutableDocument& document, const MarkdownExportState& state = {})
{
    return exportMarkdown(document.nodes(), document.registries(), state);
}

// Typed glyph prefixes ("☑ ", "• ", "1) ", "＃＃ ", "> ") of one line become Markdown
// prefixes; the rest goes through restoreStyling.
QString toMarkdownLine(const QString& line);
// Sentinel-wrapped runs of older stored text become Markdown and HTML markers.
QString restoreStyling(const QString& text);
// A table cell on one line: line breaks become blanks, unescaped "|" becomes "\|".
QString escCell(const QString& cell);

} // namespace zn
