#include "services/session/vault_orphan_cleanup.h"

#include "core/vault_error.h"
#include "l10n/s.h"
#include "services/notes/attachment_references.h"
#include "services/vault/encrypted_repo.h"
#include "utils/log_categories.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace zn {
namespace {

QCoro::Task<void> moveToOrphans(QString vaultRoot, QString noteId, QString filePath)
{
    const QString orphans = QDir(vaultRoot).filePath(QStringLiteral(".trash/orphans"));
    if (!QDir().mkpath(orphans))
        throw VaultError(VaultError::Kind::io, QStringLiteral("Cannot create the orphans folder"));
    const QString name = noteId + QLatin1Char('_') + QFileInfo(filePath).fileName() + QLatin1Char('.')
                         + QString::number(QDateTime::currentMSecsSinceEpoch());
    if (!QFile::rename(filePath, QDir(orphans).filePath(name)))
        throw VaultError(VaultError::Kind::io, QStringLiteral("Cannot move an attachment to the orphans folder"));
    co_return;
}

// The alias target of one attachment; a plain attachment is read whole, so one that
// cannot be decrypted fails the note's sweep before anything of it moves.
QCoro::Task<std::optional<QString>> aliasTargetOf(EncryptedRepo* repo, QString noteId, QString id)
{
    auto alias = repo->attachmentAliasTarget(noteId, id);
    std::optional<QString> target = co_await alias;
    if (target && !target->isEmpty())
        co_return target;
    auto read = repo->readAttachment(noteId, id);
    co_await read;
    co_return std::nullopt;
}

} // namespace

QCoro::Task<OrphanCleanupResult> cleanRedundantAttachments(EncryptedRepo* repo)
{
    OrphanCleanupResult result;
    QHash<QString, QStringList> references;
    auto listing = repo->list();
    const QList<EncryptedRepo::RecordPtr> records = co_await listing;
    for (const auto& record : records) {
        try {
            auto read = repo->readPrimaryJson(record->id);
            const std::optional<nlohmann::ordered_json> json = co_await read;
            if (json)
                references.insert(record->id, collectReferencedAttachmentIds(*json));
        } catch (const std::exception& e) {
            qCInfo(lcVault) << "references of a note unreadable; its attachments stay:" << e.what();
        }
    }
    const QString root = repo->rootPath();
    const QDir attachments(QDir(root).filePath(QStringLiteral("notes/attachments")));
    if (!attachments.exists())
        co_return result;
    const QFileInfoList folders = attachments.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo& folder : folders) {
        const QString noteId = folder.fileName();
        if (folder.isSymLink() || !references.contains(noteId))
            continue;
        try {
            auto sweep = sweepNoteAttachmentDir(
                folder.absoluteFilePath(),
                [root, noteId](QString file, QString) { return moveToOrphans(root, noteId, std::move(file)); },
                [repo, noteId](QString id) { return aliasTargetOf(repo, noteId, std::move(id)); }, references.value(noteId));
            result.moved += co_await sweep;
        } catch (const std::exception& e) {
            qCWarning(lcVault) << "attachment sweep of a note skipped:" << e.what();
            ++result.skippedNotes;
        }
    }
    co_return result;
}

QString orphanCleanupMessage(const OrphanCleanupResult& result)
{
    const QString mb = QString::number(double(result.moved.freedBytes) / 1024.0 / 1024.0, 'f', 2);
    QString text = S::tr(QStringLiteral("Cleanup complete: removed %1 files, freed %2 MB"),
                         QStringLiteral("清理完成：移除了 %1 个文件，释放 %2 MB"))
                       .arg(result.moved.removedFiles)
                       .arg(mb);
    if (result.skippedNotes > 0)
        text += QLatin1Char(' ')
                + S::tr(QStringLiteral("%1 notes were skipped: their attachment links could not be read in full, so nothing "
                                       "there was touched."),
                        QStringLiteral("%1 篇笔记已跳过：附件引用没能完整读出来，这些笔记的附件一个都没动。"))
                      .arg(result.skippedNotes);
    return text;
}

} // namespace zn
