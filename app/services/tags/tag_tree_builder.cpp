#include "services/tags/tag_tree_builder.h"

#include "services/tags/tag_graph.h"

#include <algorithm>

namespace zn {

namespace {

struct TagTreeState {
    const TagTreeBuilder::Input* in = nullptr;
    QHash<QString, QList<int>> notesByTag; // name -> note indexes, in input order
    QString untagged;
    TagTreeBuilder::Output out;
};

struct TreeTagEntry {
    QString id;
    QString name;
};

int tagNoteCount(const TagTreeState& st, const QString& name) { return int(st.notesByTag.value(name).size()); }

bool tagEntryLess(const TagTreeState& st, const TreeTagEntry& a, const TreeTagEntry& b)
{
    const TagGraph& g = *st.in->graph;
    const TagNode* na = g.getNode(a.id);
    const TagNode* nb = g.getNode(b.id);
    if (na && nb) {
        qint64 ka = 0;
        qint64 kb = 0;
        switch (st.in->sort) {
            case TagSortMode::usage:
                ka = -tagNoteCount(st, na->name);
                kb = -tagNoteCount(st, nb->name);
                break;
            case TagSortMode::created:
                ka = na->createdAt.value_or(0);
                kb = nb->createdAt.value_or(0);
                break;
            case TagSortMode::custom:
                ka = na->sortOrder.value_or(999999);
                kb = nb->sortOrder.value_or(999999);
                break;
            case TagSortMode::name:
                break;
        }
        if (ka != kb)
            return ka < kb;
    }
    return a.name < b.name;
}

void treeSortEntries(const TagTreeState& st, QList<TreeTagEntry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [&st](const TreeTagEntry& a, const TreeTagEntry& b) { return tagEntryLess(st, a, b); });
}

// The names of a tag's effective descendants (for counts), by the first live node of that name.
QStringList treeSubtreeNames(const TagTreeState& st, const QString& id)
{
    QStringList names;
    for (const QString& d : st.in->graph->getEffectiveDescendants(id)) {
        if (const TagNode* n = st.in->graph->getNode(d))
            names.append(n->name);
    }
    return names;
}

void treeAddLevels(TagTreeState& st, const QString& id, int level, QSet<QString>& seen)
{
    if (seen.contains(id))
        return;
    seen.insert(id);
    st.out.levels.insert(QStringLiteral("taggraph:") + id, level);
    st.out.deepestLevel = std::max(st.out.deepestLevel, level);
    for (const QString& c : st.in->graph->getEffectiveChildren(id))
        treeAddLevels(st, c, level + 1, seen);
}

void treeBuildNode(TagTreeState& st, const TreeTagEntry& entry, int depth, QSet<QString>& onPath)
{
    if (onPath.contains(entry.id))
        return; // a loop read from a file: shown once
    onPath.insert(entry.id);
    const TagGraph& g = *st.in->graph;
    const bool untagged = entry.id == st.untagged && entry.name == st.untagged;
    QList<TreeTagEntry> children;
    QStringList descendantNames;
    if (!untagged) {
        for (const QString& c : g.getEffectiveChildren(entry.id)) {
            if (const TagNode* n = g.getNode(c))
                children.append({c, n->name});
        }
        treeSortEntries(st, children);
        descendantNames = treeSubtreeNames(st, entry.id);
    }
    // Direct notes: under the name, carrying none of the descendants' names.
    QList<int> listed;
    for (int i : st.notesByTag.value(entry.name)) {
        const QStringList& tags = st.in->notes[i].tags;
        if (std::none_of(descendantNames.begin(), descendantNames.end(),
                         [&tags](const QString& d) { return tags.contains(d); }))
            listed.append(i);
    }
    QSet<int> subtree(listed.begin(), listed.end());
    for (const QString& d : std::as_const(descendantNames)) {
        for (int i : st.notesByTag.value(d))
            subtree.insert(i);
    }
    if (!g.getNode(entry.id) || untagged) {
        for (int i : st.notesByTag.value(entry.name))
            subtree.insert(i);
    }
    TagTreeRow row;
    row.key = QStringLiteral("taggraph:") + entry.id;
    row.tagId = entry.id;
    row.name = entry.name;
    row.depth = depth;
    row.untagged = untagged;
    row.hasContent = !children.isEmpty() || !listed.isEmpty();
    row.expanded = st.in->expanded.value(row.key, false);
    row.directCount = int(listed.size());
    row.subtreeCount = int(subtree.size());
    if (const TagNode* n = g.getNode(entry.id))
        row.extraParents = std::max(0, int(n->parents.size()) - 1);
    st.out.rows.append(row);
    if (row.expanded) {
        for (const TreeTagEntry& c : std::as_const(children))
            treeBuildNode(st, c, depth + 1, onPath);
        std::stable_sort(listed.begin(), listed.end(), [&st](int a, int b) {
            return st.in->notes[a].updatedMs > st.in->notes[b].updatedMs;
        });
        const bool all = st.in->notesExpanded.contains(row.key);
        const int shown = all ? int(listed.size()) : std::min(3, int(listed.size()));
        for (int k = 0; k < shown; ++k) {
            const TagTreeNote& note = st.in->notes[listed[k]];
            TagTreeRow nr;
            nr.kind = TagTreeRow::Kind::note;
            nr.key = row.key + QStringLiteral("/note:") + note.id;
            nr.tagId = entry.id;
            nr.name = note.title;
            nr.noteId = note.id;
            nr.depth = depth + 1;
            st.out.rows.append(nr);
        }
        if (listed.size() > 3) {
            TagTreeRow more;
            more.kind = TagTreeRow::Kind::more;
            more.key = row.key + QStringLiteral("/more");
            more.tagId = entry.id;
            more.depth = depth + 1;
            more.hiddenNotes = int(listed.size()) - 3;
            more.notesExpanded = all;
            st.out.rows.append(more);
        }
    }
    onPath.remove(entry.id);
}

} // namespace

TagSortMode tagSortModeFromText(const QString& text)
{
    if (text == QLatin1String("usage"))
        return TagSortMode::usage;
    if (text == QLatin1String("created"))
        return TagSortMode::created;
    if (text == QLatin1String("custom") || text.isEmpty())
        return TagSortMode::custom;
    return TagSortMode::name;
}

QString tagSortModeText(TagSortMode mode)
{
    switch (mode) {
        case TagSortMode::usage:
            return QStringLiteral("usage");
        case TagSortMode::created:
            return QStringLiteral("created");
        case TagSortMode::custom:
            return QStringLiteral("custom");
        case TagSortMode::name:
            break;
    }
    return QStringLiteral("name");
}

const QString& TagTreeBuilder::untaggedLabel(bool chinese)
{
    static const QString en = QStringLiteral("(Untagged)");
    static const QString zh = QStringLiteral("(未分类)");
    return chinese ? zh : en;
}

bool TagTreeBuilder::isDateLabel(const QString& name)
{
    static const QSet<QString> labels = {"全部日期", "某日", "选择区间", "今天", "本月",
                                         "All Dates", "Select Day", "Select Range", "Today", "This Month"};
    return labels.contains(name);
}

TagTreeBuilder::Output TagTreeBuilder::build(const Input& input)
{
    TagTreeState st;
    st.in = &input;
    st.untagged = untaggedLabel(input.chinese);
    QStringList noteOnlyNames;
    QSet<QString> liveNames;
    const TagGraph& g = *input.graph;
    for (const QString& id : g.tagIds())
        liveNames.insert(g.getNode(id)->name);
    for (int i = 0; i < input.notes.size(); ++i) {
        bool any = false;
        for (const QString& raw : input.notes[i].tags) {
            const QString name = raw.trimmed();
            if (name.isEmpty() || isDateLabel(name))
                continue;
            any = true;
            st.notesByTag[name].append(i);
            if (!liveNames.contains(name) && !g.getNode(name) && !noteOnlyNames.contains(name))
                noteOnlyNames.append(name);
        }
        if (!any)
            st.notesByTag[st.untagged].append(i);
    }
    st.out.empty = input.notes.isEmpty();
    if (st.out.empty)
        return st.out;

    QList<TreeTagEntry> top;
    for (const QString& id : g.getRoots()) {
        if (const TagNode* n = g.getNode(id))
            top.append({id, n->name});
    }
    treeSortEntries(st, top);
    for (const QString& name : std::as_const(noteOnlyNames))
        top.append({name, name});
    // A tag literally named like the untagged group gives its place to its children.
    for (qsizetype i = 0; i < top.size(); ++i) {
        if (top[i].name != st.untagged)
            continue;
        const QString id = top[i].id;
        top.removeAt(i--);
        for (const QString& c : g.getEffectiveChildren(id)) {
            const TagNode* n = g.getNode(c);
            if (n && std::none_of(top.begin(), top.end(), [&c](const TreeTagEntry& e) { return e.id == c; }))
                top.append({c, n->name});
        }
    }
    if (st.notesByTag.contains(st.untagged))
        top.prepend({st.untagged, st.untagged});

    QSet<QString> seen;
    for (const TreeTagEntry& e : std::as_const(top)) {
        st.out.topLevel.append(e.id);
        treeAddLevels(st, e.id, 0, seen);
    }
    for (const TreeTagEntry& e : std::as_const(top)) {
        QSet<QString> onPath;
        treeBuildNode(st, e, 0, onPath);
    }
    return st.out;
}

} // namespace zn
