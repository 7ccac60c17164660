#pragma once
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <optional>

namespace zn {

class TagGraph;

// One note as the tag tree sees it.
struct TagTreeNote {
    QString id;
    QString title;
    QStringList tags; // names, in stored order
    qint64 updatedMs = 0;
};

// One visible row of the sidebar's tag hierarchy.
struct TagTreeRow {
    enum class Kind { tag, note, more };
    Kind kind = Kind::tag;
    QString key;   // "taggraph:" + id for tags
    QString tagId; // the tag (for note and more rows: the tag they are listed under)
    QString name;
    int depth = 0;
    bool hasContent = false;
    bool expanded = false;
    bool untagged = false;
    int directCount = 0;
    int subtreeCount = 0;
    int extraParents = 0; // manual parents beyond the first
    QString noteId;       // note rows
    int hiddenNotes = 0;  // more rows: notes not shown
    bool notesExpanded = false;
};

enum class TagSortMode { name, usage, created, custom };
TagSortMode tagSortModeFromText(const QString& text); // "custom" when unknown... "name" for others
QString tagSortModeText(TagSortMode mode);

// Builds the hierarchy form of the tag tree: every live tag once under its effective
// parent, tags found only on notes at the top, the untagged group first, counts per
// branch, and the notes of expanded tags (three until asked for more). One pass over the
// graph's child index and the notes; nothing is kept between builds.
class TagTreeBuilder {
public:
    static const QString& untaggedLabel(bool chinese);
    // The date-filter labels older notes hold as tags; never shown.
    static bool isDateLabel(const QString& name);

    struct Input {
        const TagGraph* graph = nullptr;
        QList<TagTreeNote> notes;
        TagSortMode sort = TagSortMode::custom;
        QHash<QString, bool> expanded;  // by row key; absent: collapsed
        QSet<QString> notesExpanded;    // keys whose note list shows every note
        bool chinese = false;
    };
    struct Output {
        QList<TagTreeRow> rows;            // visible rows, in order
        QHash<QString, int> levels;        // every tag key the tree can show, with its level
        int deepestLevel = 0;
        bool empty = true;                 // no notes in view
        QStringList topLevel;              // top-level entry ids
    };
    static Output build(const Input& input);
};

} // namespace zn
