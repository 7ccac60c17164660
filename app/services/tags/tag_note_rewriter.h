#pragma once
#include "services/tags/tag_service_v2.h"

#include <QCoro/QCoroTask>
#include <QStringList>

namespace zn {

class EncryptedRepo;

// Rewrites the tag lists that notes carry in the vault index, in one batch update that
// keeps the notes' modification times. The repository must outlive the task.

// Every note tagged `oldName` carries `newName` in its place (once). The number of notes
// changed. Throws the vault's error when the index cannot be written.
QCoro::Task<int> renameTagInNotes(EncryptedRepo* repo, QString oldName, QString newName);

// Takes `name` off every note: (n, 0) on success, (0, n) when the index cannot be written.
QCoro::Task<TagRemovalResult> removeTagFromNotes(EncryptedRepo* repo, QString name);

// Notes whose tag list begins with `oldPath` have that prefix replaced by `newPath`; the
// number of notes matched (also when the new list equals the old one).
QCoro::Task<int> renameTagPathInNotes(EncryptedRepo* repo, QStringList oldPath, QStringList newPath);

// The pure rules of the three rewrites, on one tag list.
QStringList renamedTagList(const QStringList& tags, const QString& oldName, const QString& newName);
std::optional<QStringList> renamedTagPath(const QStringList& tags, const QStringList& oldPath,
                                          const QStringList& newPath);

} // namespace zn
