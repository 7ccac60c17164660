#pragma once
#include <QString>

#include <QCoro/QCoroTask>

namespace zn {

// "<folder of the note file>/attachments/<note id>".
QString attachmentsDirPathForNote(const QString& noteFilePath, const QString& noteId);
// Sum of the sizes of the regular files directly in that folder (links not followed);
// 0 when it does not exist or cannot be read. Runs off the UI thread.
QCoro::Task<qint64> attachmentBytesForNote(QString noteFilePath, QString noteId);

} // namespace zn
