#pragma once
#include "core/outline/outline_item.h"

#include <QList>
#include <QStringList>

namespace zn {

class MutableDocument;

// The headings of a block document with, for each, the id of the node that holds it so a
// "go to heading" can reach the block. Offsets count headings from 0 in document order.
struct BlockOutline {
    QList<OutlineItem> items;
    QStringList nodeIds;
    QList<OutlineTaskItem> tasks;
    bool operator==(const BlockOutline&) const = default;
};

// Headings of a block document (paragraphs with a heading level; empty headings skipped)
// and its task lines.
BlockOutline deriveBlockOutline(const MutableDocument& document);

// ATX headings ("#" to "######", then a blank or the line end) of Markdown text, outside
// fenced code blocks; offset = where the heading line starts. Empty headings are skipped.
QList<OutlineItem> deriveMarkdownOutline(const QString& markdown);

} // namespace zn
