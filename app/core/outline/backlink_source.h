#pragma once
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace zn {

// One reference from a linking note to a target note (or one of its blocks), with the
// text around the link in the linking note.
struct BacklinkRef {
    QString noteId;       // the linking note
    QString targetNoteId; // the linked note's id, or the raw title for a note not created yet
    std::optional<QString> targetBlockId;
    QString context;
};

// What the link panels read of the note index: references in both directions, and the
// title-based wiki-link lookup that serves while the index is still being built. The
// index's owner emits changed() whenever its content moves on. UI thread only.
class BacklinkSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isInitialized() const = 0;
    // One entry per reference to `noteId`, in index order.
    virtual QList<BacklinkRef> backlinksTo(const QString& noteId) const = 0;
    // One entry per reference made by `noteId`, in document order.
    virtual QList<BacklinkRef> outgoingLinksFrom(const QString& noteId) const = 0;
    // Ids of notes whose wiki links name this title (the fallback while not initialised).
    virtual QStringList backlinksForTitle(const QString& title) const = 0;
    // The number of references to the note (two links from one note count twice).
    virtual int inDegree(const QString& noteId) const { return int(backlinksTo(noteId).size()); }

Q_SIGNALS:
    void changed();
};

} // namespace zn
