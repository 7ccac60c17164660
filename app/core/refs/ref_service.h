#pragma once
#include "models/note_entry.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace zn {

struct ResolvedRef {
    QString targetNoteId;
    QString title;
};

struct BacklinkEntry {
    QString sourceNoteId;
    QString snippet;
};

// The place for resolved note references and backlinks per note. Resolution is not
// done in this program: init() keeps nothing and every query answers empty.
class RefService {
public:
    using NoteLookup = std::function<std::optional<NoteEntry>(const QString& noteId)>;
    using PrimaryJsonReader = std::function<std::optional<QByteArray>(const QString& noteId)>;
    using BodyInMemory = std::function<bool(const QString& noteId)>;

    static RefService& instance();

    void init(NoteLookup lookup, PrimaryJsonReader reader, BodyInMemory bodyInMemory);
    QHash<QString, ResolvedRef> resolvedRefs(const QString& noteId) const;
    std::vector<BacklinkEntry> backlinks(const QString& noteId) const;
};

} // namespace zn
