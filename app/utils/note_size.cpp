#include "utils/note_size.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <sys/stat.h>

namespace zn {

QString attachmentsDirPathForNote(const QString& noteFilePath, const QString& noteId)
{
    return QFileInfo(noteFilePath).path() + QStringLiteral("/attachments/") + noteId;
}

QCoro::Task<qint64> attachmentBytesForNote(QString noteFilePath, QString noteId)
{
    const QString dir = attachmentsDirPathForNote(noteFilePath, noteId);
    QFuture<qint64> work = QtConcurrent::run([dir]() -> qint64 {
        qint64 total = 0;
        const QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& name : names) {
            struct stat st {};
            // lstat: a link counts for nothing, and its target is never read.
            if (::lstat(QFile::encodeName(dir + QLatin1Char('/') + name).constData(), &st) == 0 && S_ISREG(st.st_mode))
                total += st.st_size;
        }
        return total;
    });
    const qint64 total = co_await work;
    co_return total;
}

} // namespace zn
