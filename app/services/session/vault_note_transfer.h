#pragma once
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>

#include <memory>

namespace zn {

class EncryptedRepo;

struct NoteTransferResult {
    QStringList newIds;        // the notes as the target knows them, in order
    QStringList failedTitles;  // nothing of such a note was trashed in the source
    QStringList lockedTitles;  // notes with their own password: unlock them first
};

// Copies notes of one unlocked vault into another unlocked vault: fresh note ids and
// block ids, the note key wrapped under the target's master key, the attachments, the
// title, kind and tags (and the creation time when asked). A move trashes the source
// note only after its copy was written whole. Notes with their own password are not
// transferred. Both repositories must outlive the task.
QCoro::Task<NoteTransferResult> transferNotes(EncryptedRepo* source, EncryptedRepo* target, QStringList ids, bool move,
                                              bool preserveCreated);

} // namespace zn
