#pragma once
#include "models/note_entry.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace zn {

// Turns the text of a wiki link (a note title or one of its aliases) into a note id, from
// a copy of the note list kept in memory: nothing is read or decrypted to answer. Keys are
// the text lower-cased and trimmed; a title always wins over another note's alias, and of
// two notes with the same key the one listed later owns it. Rebuilt after every scan of
// the vault, updated when one note changes. UI thread only.
class NoteResolver : public QObject {
    Q_OBJECT
public:
    using IdOfPath = std::function<QString(const QString& filePath)>;

    NoteResolver() = default;
    static NoteResolver& instance();

    static QString keyOf(const QString& text) { return text.toLower().trimmed(); }

    void rebuild(const std::vector<NoteEntry>& entries, const IdOfPath& idOf);
    std::optional<QString> resolveToId(const QString& text) const;
    // A link as written in a note: "[[Target|shown]]", "[[Target]]" or the bare target.
    // The target resolves by title or alias first, then as a note id of the list.
    std::optional<QString> resolveWikiLink(const QString& link) const;
    void updateNote(const NoteEntry& entry, const QString& noteId);
    // The old title stays reachable as an alias. False when the trimmed titles are equal
    // or the note is unknown.
    bool handleTitleChange(const QString& noteId, const QString& oldTitle, const QString& newTitle);

    const NoteEntry* entryOf(const QString& noteId) const;
    int noteCount() const { return int(_byId.size()); }

Q_SIGNALS:
    void changed();

private:
    void addKeys(const NoteEntry& entry, const QString& noteId);
    void dropKeysOf(const QString& noteId);

    QHash<QString, NoteEntry> _byId;
    QHash<QString, QString> _titles;
    QHash<QString, QString> _aliases;
};

} // namespace zn
