#pragma once
#include "core/editor/attributed_text.h"
#include "core/editor/document_node.h"
#include "core/editor/list_task_registries.h"

#include <QString>

#include <vector>

namespace zn {

// Paragraphs whose text begins with a typed list or task prefix ("• ", "- ", "1) ", "☐ ",
// "- [x] ") become list-item or task nodes with the same id, the prefix cut off and the
// inline styles of the rest kept on the same characters. Only the text is looked at, so a
// quote or heading starting with such a prefix becomes a list item too; paragraphs holding
// "code_block" are left alone. A "- [ ] " task's trailing due comment is removed and, when
// its date parses, stored in registries (when given).
void convertLegacyPrefixParagraphsToListTask(std::vector<NodePtr>& nodes, ListTaskRegistries* registries);

// The text without its first count characters, every attribution of the rest kept on the
// same characters. A count below 1 gives the text itself; at or past its length, empty text.
AttributedText stripPrefixPreserveAttributions(const AttributedText& text, int count);

// Removes up to two ideographic spaces (U+3000) from the start of ordinary paragraph lines
// (not headings, list items, quotes or fence contents). Used when first lines are indented
// by the paragraph style.
QString stripLeadingFullWidthSpacesFromParagraphs(const QString& markdown);

// A task's trailing "<!-- due:<ISO date> remind:<minutes> -->" comment: the text before it
// and the reminder it names (none when the date does not parse). No comment: none at all.
struct DueComment {
    int cutAt = 0;
    std::optional<TaskReminderData> reminder;
};
std::optional<DueComment> findDueComment(const QString& text);

} // namespace zn
