#pragma once
#include "models/note_entry.h"
#include "models/note_kind.h"
#include "models/note_style_override.h"

#include <QMap>
#include <QObject>
#include <QCoro/QCoroTask>

#include <optional>

namespace zn {

class EncryptedRepo;
class DerivedService;

// Localised kind labels, in kind order.
QMap<NoteKind, QString> kindLabels(bool chinese);
NoteStyleOverride kindDefaultStyle(NoteKind kind);
// A title from pasted or generated text: the first Markdown heading of the first 15
// lines, else the first line that is more than marks or an assistant preamble; at most
// 60 characters. Nothing when no line gives one.
std::optional<QString> titleFromContent(const QString& content);
QString defaultNewNoteTitle(const QDateTime& now, const QLocale& locale);

// Creating, copying and renaming notes in the open vault. New notes are listed at once
// (noteListed, marked pending) and written next; a write that fails takes the pending
// entry back out (noteCreationFailed with the error) so nobody types into a note that is
// not on disk. The repository (and derived service, when given) must outlive the object.
class LibraryActions : public QObject {
    Q_OBJECT
public:
    LibraryActions(EncryptedRepo* repo, DerivedService* derived, QObject* parent = nullptr);

    // Every note made here is a journal note (as the new-note button makes them).
    QCoro::Task<std::optional<NoteEntry>> newNote(QStringList tags, std::optional<QString> content,
                                                  QString titleIfNoContent);
    // A copy with fresh block ids, "<title> - Copy", not pinned; the source is untouched.
    QCoro::Task<std::optional<QString>> duplicateNote(QString id, bool chinese = false);
    // Renames the note (the old title becomes an alias) and retargets every linking note's
    // wiki links. Returns the number of linking notes rewritten.
    QCoro::Task<int> renameNote(QString id, QString newTitle);
    // Awaits every new-note write still running (before quitting).
    QCoro::Task<void> flushPendingWrites();
    int pendingWrites() const { return _pending; }

Q_SIGNALS:
    void noteListed(const zn::NoteEntry& pending, const QString& pendingId);
    void notePersisted(const QString& pendingId, const zn::NoteEntry& saved);
    void noteCreationFailed(const QString& pendingId, const QString& message);
    void message(const QString& text);

private:
    EncryptedRepo* _repo;
    DerivedService* _derived;
    int _pending = 0;
    int _pendingSerial = 0;
};

} // namespace zn
