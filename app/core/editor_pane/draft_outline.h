#pragma once
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>

#include <vector>

namespace zn {

// One heading of a note: level 1..6, its text and the offset of its line in a text made of
// the heading lines only ("## Text\n" each); the offset identifies it for navigation.
struct DraftOutlineItem {
    int level = 1;
    QString text;
    int offset = 0;
    bool operator==(const DraftOutlineItem&) const = default;
};

struct DraftOutlineTask {
    QString text;
    bool done = false;
    int indent = 0;
    bool operator==(const DraftOutlineTask&) const = default;
};

struct DraftOutline {
    QList<DraftOutlineItem> headings;
    QList<DraftOutlineTask> tasks;
    QString title; // the first heading, else the first text of a paragraph or list item
    bool operator==(const DraftOutline&) const = default;
};

// Headings, tasks and a display title of a block draft ("blocks_v1_sub"). Anything else,
// or a malformed draft, gives the empty outline. Never throws.
DraftOutline deriveTitleAndOutlineFromBlocksDraftMap(const nlohmann::ordered_json& draft);
// The same from the blocks of such a draft in root order (a null entry is a missing block).
DraftOutline deriveTitleAndOutlineFromBlocks(const std::vector<const nlohmann::ordered_json*>& blocks);

} // namespace zn
