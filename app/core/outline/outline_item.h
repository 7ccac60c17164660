#pragma once
#include <QHash>
#include <QString>

namespace zn {

// One heading of an open note. `offset` is its identity within one outline: the character
// offset of the heading line in Markdown text, or a synthetic position that grows in
// document order in a block note. Items of one list are in document order with distinct
// offsets and levels in 1..6.
struct OutlineItem {
    int level = 1;
    QString text;
    int offset = 0;
    bool operator==(const OutlineItem&) const = default;
};

// One task line of a block note.
struct OutlineTaskItem {
    QString text;
    bool checked = false;
    int indent = 0;
    bool operator==(const OutlineTaskItem&) const = default;
};

inline size_t qHash(const OutlineItem& item, size_t seed = 0)
{
    return qHashMulti(seed, item.level, item.text, item.offset);
}
inline size_t qHash(const OutlineTaskItem& item, size_t seed = 0)
{
    return qHashMulti(seed, item.text, item.checked, item.indent);
}

} // namespace zn
