#include "services/vault/attachment_recovery_service.h"

#include "services/vault/encrypted_repo.h"
#include "services/vault/vault_crypto.h"
#include "services/vault/vault_file_ops.h"
#include "utils/worker.h"
#include "utils/private_temp_dir.h"
#include "services/vault/encrypted_repo_internal.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

namespace zn {

using Status = AttachmentRecoveryStatus;

// ---- the source ----

EncryptedRepoRecoverySource::EncryptedRepoRecoverySource(EncryptedRepo& repo, std::optional<QString> vaultRoot,
                                                         RecordedHashLookup recordedHash)
    : _repo(repo), _vaultRoot(std::move(vaultRoot)), _recordedHash(std::move(recordedHash))
{
}

QCoro::Task<bool> EncryptedRepoRecoverySource::hasNotePassword(QString noteId)
{
    auto ask = _repo.hasNotePassword(noteId);
    co_return co_await ask;
}

QCoro::Task<QStringList> EncryptedRepoRecoverySource::listAttachmentNames(QString noteId)
{
    auto list = _repo.listAttachmentNames(noteId);
    co_return co_await list;
}

QCoro::Task<std::optional<QString>> EncryptedRepoRecoverySource::localAliasTarget(QString noteId, QString name)
{
    try {
        auto ask = _repo.attachmentAliasTarget(noteId, name);
        co_return co_await ask;
    } catch (...) {
        qCDebug(lcVault) << "alias lookup failed:" << repo_detail::currentErrorText();
    }
    co_return std::nullopt;
}

QCoro::Task<QStringList> EncryptedRepoRecoverySource::listCandidateNoteIds()
{
    QStringList ids;
    QSet<QString> seen;
    auto live = _repo.list();
    const auto records = co_await live;
    auto trashed = _repo.listTrash();
    const auto trash = co_await trashed;
    for (const auto& list : {records, trash})
        for (const auto& record : list)
            if (!seen.contains(record->id)) {
                seen.insert(record->id);
                ids.append(record->id);
            }
    co_return ids;
}

QCoro::Task<std::optional<QByteArray>> EncryptedRepoRecoverySource::readAttachment(QString noteId, QString name)
{
    try {
        auto read = _repo.readAttachment(noteId, name);
        QByteArray bytes = co_await read;
        co_return bytes;
    } catch (...) {
        qCDebug(lcVault) << "reading the attachment failed:" << repo_detail::currentErrorText();
    }
    co_return std::nullopt;
}

QCoro::Task<bool> EncryptedRepoRecoverySource::isReadableInNote(QString noteId, QString name)
{
    auto read = readAttachment(noteId, name);
    const std::optional<QByteArray> bytes = co_await read;
    co_return bytes && !bytes->isEmpty();
}

QCoro::Task<std::optional<QString>> EncryptedRepoRecoverySource::recordedSha256(QString name)
{
    if (!_recordedHash)
        co_return std::nullopt;
    auto ask = _recordedHash(name);
    co_return co_await ask;
}

QCoro::Task<QList<OrphanCandidate>> EncryptedRepoRecoverySource::listOrphanCandidates(QString name)
{
    if (!_vaultRoot)
        co_return QList<OrphanCandidate>{};
    auto backups = _scanSyncDeletedBackups(*_vaultRoot, name);
    QList<OrphanCandidate> out = co_await backups;
    auto orphans = _scanTrashOrphans(*_vaultRoot, name);
    out += co_await orphans;
    co_return out;
}

QCoro::Task<QList<OrphanCandidate>> EncryptedRepoRecoverySource::_scanSyncDeletedBackups(QString vault, QString name)
{
    QList<OrphanCandidate> out;
    const QString base = vault + QStringLiteral("/zindlenotesBackups/notes/attachments");
    if (!QFileInfo(base).isDir())
        co_return out;
    // A backup can only be read with its note's key: folders of notes the vault does not
    // know hold nothing this vault can decrypt.
    auto known = listCandidateNoteIds();
    const QStringList ids = co_await known;
    const QSet<QString> knownIds(ids.begin(), ids.end());
    const QString prefix = name + QStringLiteral(".enc.deleted_");
    const QStringList folders = QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden);
    for (const QString& folder : folders) {
        if (!knownIds.contains(folder))
            continue;
        const QDir dir(base + QLatin1Char('/') + folder);
        for (const QString& file : dir.entryList(QDir::Files | QDir::NoSymLinks | QDir::Hidden))
            if (file.startsWith(prefix))
                out.append(OrphanCandidate{folder, dir.filePath(file)});
    }
    co_return out;
}

QCoro::Task<QList<OrphanCandidate>> EncryptedRepoRecoverySource::_scanTrashOrphans(QString vault, QString name)
{
    QList<OrphanCandidate> out;
    const QString base = vault + QStringLiteral("/.trash/orphans");
    if (!QFileInfo(base).isDir())
        co_return out;
    auto known = listCandidateNoteIds();
    const QStringList ids = co_await known;
    const QDir dir(base);
    for (const QString& file : dir.entryList(QDir::Files | QDir::NoSymLinks | QDir::Hidden)) {
        QString rest;
        QString owner;
        for (const QString& id : ids) {
            if (file.startsWith(id + QLatin1Char('_'))) {
                owner = id;
                rest = file.mid(id.size() + 1);
                break;
            }
        }
        if (owner.isEmpty())
            continue;
        // "<id>_<name>.enc" with an optional ".<ms>" the orphan clean-up appends.
        const int dot = rest.lastIndexOf(u'.');
        if (dot > 0) {
            bool isNumber = false;
            rest.mid(dot + 1).toLongLong(&isNumber);
            if (isNumber)
                rest.truncate(dot);
        }
        if (rest.endsWith(QLatin1String(".enc")))
            rest.chop(4);
        if (rest == name)
            out.append(OrphanCandidate{owner, dir.filePath(file)});
    }
    co_return out;
}

QCoro::Task<std::optional<QByteArray>> EncryptedRepoRecoverySource::readOrphanCandidate(OrphanCandidate candidate,
                                                                                      QString name)
{
    auto names = listAttachmentNames(candidate.noteId);
    const QStringList live = co_await names;
    if (live.contains(name)) {
        auto read = readAttachment(candidate.noteId, name);
        co_return co_await read;
    }
    if (!_vaultRoot)
        co_return std::nullopt;
    // Read in place with the note's key: no transient copy in the note's folder, so an
    // interruption can not leave a stray attachment behind.
    try {
        auto read = _repo.readDetachedAttachment(candidate.noteId, candidate.path);
        QByteArray bytes = co_await read;
        co_return bytes;
    } catch (...) {
        qCDebug(lcVault) << "reading the detached attachment failed:" << repo_detail::currentErrorText();
    }
    co_return std::nullopt;
}

QCoro::Task<QString> EncryptedRepoRecoverySource::writeTempFile(QString fileName, QByteArray bytes)
{
    if (!EncryptedRepo::isSafeFileName(fileName))
        throw VaultError(VaultError::Kind::argument, QStringLiteral("Invalid file name"), QStringLiteral("invalid_name"));
    const QString base = PrivateTempDir::path();
    if (base.isEmpty())
        throw VaultError(VaultError::Kind::io, QStringLiteral("No private temporary folder"));
    QTemporaryDir folder(base + QStringLiteral("/kx_recover_XXXXXX"));
    if (!folder.isValid())
        throw VaultError(VaultError::Kind::io, QStringLiteral("Cannot create a temporary folder"));
    folder.setAutoRemove(false);
    const QString path = folder.path() + QLatin1Char('/') + fileName;
    auto write = runOnWorker([path, bytes] { VaultFileOps::writeDurably(path, bytes); });
    co_await write;
    co_return path;
}

// ---- the service ----

QCoro::Task<AttachmentRecoveryResult> AttachmentRecoveryService::recover(QString noteId, QString rawName)
{
    const QString name = rawName.trimmed();
    if (name.isEmpty())
        co_return AttachmentRecoveryResult::of(Status::notFound);

    auto gate = _localGate(name, noteId);
    if (const std::optional<AttachmentRecoveryResult> early = co_await gate)
        co_return *early;

    QStringList lookFor{name};
    auto alias = _source.localAliasTarget(noteId, name);
    if (const std::optional<QString> target = co_await alias; target && !target->isEmpty() && *target != name)
        lookFor.append(*target);

    auto listIds = _source.listCandidateNoteIds();
    const QStringList ids = co_await listIds;
    QString matched;
    QStringList holders;
    for (const QString& wanted : std::as_const(lookFor)) {
        for (const QString& id : ids) {
            if (id == noteId)
                continue;
            auto names = _source.listAttachmentNames(id);
            const QStringList held = co_await names;
            if (held.contains(wanted))
                holders.append(id);
        }
        if (!holders.isEmpty()) {
            matched = wanted;
            break;
        }
    }
    if (holders.isEmpty()) {
        auto orphans = _recoverFromOrphans(name);
        co_return co_await orphans;
    }

    QStringList open;
    for (const QString& id : std::as_const(holders)) {
        auto ask = _source.hasNotePassword(id);
        if (!co_await ask)
            open.append(id);
    }
    if (open.isEmpty())
        co_return AttachmentRecoveryResult::of(Status::blockedByNp);

    EncryptedRepoRecoverySource& source = _source;
    CandidateReader read = [&source, open, matched](int index) { return source.readAttachment(open.at(index), matched); };
    auto pick = _pickVerified(name, matched, int(open.size()), read);
    co_return co_await pick;
}

QCoro::Task<std::optional<AttachmentRecoveryResult>> AttachmentRecoveryService::_localGate(QString name, QString noteId)
{
    auto names = _source.listAttachmentNames(noteId);
    const QStringList own = co_await names;
    if (!own.contains(name))
        co_return std::nullopt;
    auto np = _source.hasNotePassword(noteId);
    if (co_await np)
        co_return AttachmentRecoveryResult::of(Status::alreadyPresent);
    auto readable = _source.isReadableInNote(noteId, name);
    if (co_await readable)
        co_return AttachmentRecoveryResult::of(Status::alreadyPresent);
    co_return std::nullopt;
}

QCoro::Task<AttachmentRecoveryResult> AttachmentRecoveryService::_pickVerified(QString name, QString matchedName,
                                                                               int count, CandidateReader read)
{
    auto recordedMatched = _source.recordedSha256(matchedName);
    std::optional<QString> expected = co_await recordedMatched;
    if (!expected) {
        auto recordedName = _source.recordedSha256(name);
        expected = co_await recordedName;
    }
    QStringList order;
    QHash<QString, QByteArray> byHash;
    for (int i = 0; i < std::min(count, kMaxCandidates); ++i) {
        auto next = read(i);
        const std::optional<QByteArray> bytes = co_await next;
        if (!bytes || bytes->isEmpty())
            continue;
        const QString hash = VaultCrypto::sha256Hex(*bytes);
        if (expected && hash == expected->toLower()) {
            auto out = _writeOut(name, *bytes);
            co_return co_await out;
        }
        if (!byHash.contains(hash)) {
            order.append(hash);
            byHash.insert(hash, *bytes);
        }
    }
    if (order.isEmpty())
        co_return AttachmentRecoveryResult::of(Status::notFound);
    if (order.size() == 1) {
        auto out = _writeOut(name, byHash.value(order.first()));
        co_return co_await out;
    }
    co_return AttachmentRecoveryResult{Status::ambiguous, std::nullopt, int(order.size())};
}

QCoro::Task<AttachmentRecoveryResult> AttachmentRecoveryService::_recoverFromOrphans(QString name)
{
    auto list = _source.listOrphanCandidates(name);
    const QList<OrphanCandidate> candidates = co_await list;
    if (candidates.isEmpty())
        co_return AttachmentRecoveryResult::of(Status::notFound);
    QList<OrphanCandidate> open;
    for (const OrphanCandidate& c : candidates) {
        auto ask = _source.hasNotePassword(c.noteId);
        if (!co_await ask)
            open.append(c);
    }
    if (open.isEmpty())
        co_return AttachmentRecoveryResult::of(Status::blockedByNp);
    EncryptedRepoRecoverySource& source = _source;
    CandidateReader read = [&source, open, name](int index) { return source.readOrphanCandidate(open.at(index), name); };
    auto pick = _pickVerified(name, name, int(open.size()), read);
    co_return co_await pick;
}

QCoro::Task<AttachmentRecoveryResult> AttachmentRecoveryService::_writeOut(QString name, QByteArray bytes)
{
    try {
        const QString fileName = name.section(u'/', -1);
        auto write = _source.writeTempFile(fileName, bytes);
        const QString path = co_await write;
        co_return AttachmentRecoveryResult{Status::recovered, path, 0};
    } catch (...) {
        qCWarning(lcVault) << "writing the recovered attachment failed:" << repo_detail::currentErrorText();
    }
    co_return AttachmentRecoveryResult::of(Status::notFound);
}

} // namespace zn
