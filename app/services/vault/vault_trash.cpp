// The trash: a note's files moved into `.trash` plus the `trashed` flag of its record.
// Attachments and drafts stay where they are; history goes with a final delete.
#include "services/vault/vault_trash.h"

#include "services/vault/vault_context.h"
#include "services/vault/vault_index_store.h"

#include "services/vault/encrypted_repo_internal.h"

#include <QDebug>
#include <QDir>
#include <QHash>

namespace zn {
namespace {

using ojson = nlohmann::ordered_json;
using namespace repo_detail;

constexpr const char* kNoteSuffixes[] = {".json.enc", ".md.enc", ".md"};

VaultError moveFailed(const QString& file)
{
    return VaultError(VaultError::Kind::io,
                      S::tr(QStringLiteral("Could not move %1."), QStringLiteral("无法移动 %1。")).arg(file),
                      QStringLiteral("io"));
}

} // namespace

VaultTrash::RecordPtr VaultTrash::placeholderRecord(const QString& id, qint64 now) const
{
    auto r = std::make_shared<IndexRecord>();
    r->id = id;
    r->kind = QStringLiteral("note");
    r->title = id.left(8);
    r->createdMs = now;
    r->updatedMs = now;
    r->trashed = true;
    r->wraps = ojson::object();
    if (!_ctx->records.isEmpty() && _ctx->records.first()->hasWrap("mk"))
        r->wraps["mk"] = _ctx->records.first()->wraps["mk"];
    return r;
}

// Steps of one move without the index save; the record is flagged only after its files moved.
QCoro::Task<void> VaultTrash::moveOneToTrash(QString id, qint64 now)
{
    VaultContext::checkNoteId(id);
    RecordPtr record = _ctx->findRecord(id);
    if (!record) {
        co_await _index->load();
        record = _ctx->findRecord(id);
    }
    if (!record) {
        record = placeholderRecord(id, now);
        _ctx->records.append(record);
    }
    for (const char* suffix : kNoteSuffixes) {
        const QString from = _ctx->noteFile(id, suffix);
        if (QFileInfo::exists(from) && !renameReplacing(from, _ctx->trashFile(id, suffix)))
            throw moveFailed(QFileInfo(from).fileName());
    }
    // A reload may have replaced the record while we waited.
    if (RecordPtr current = _ctx->findRecord(id))
        record = current;
    record->trashed = true;
    record->updatedMs = now;
}

QCoro::Task<void> VaultTrash::moveToTrash(QString id)
{
    if (_ctx->mk.isNull())
        throw lockedForChange();
    auto move = moveOneToTrash(id, _ctx->now());
    co_await move;
    co_await _index->save();
}

QCoro::Task<VaultTrash::BatchResult> VaultTrash::batchMoveToTrash(QStringList ids)
{
    if (_ctx->mk.isNull())
        throw lockedForChange();
    const qint64 now = _ctx->now();
    BatchResult result;
    for (const QString& id : std::as_const(ids)) {
        try {
            auto move = moveOneToTrash(id, now);
            co_await move;
            ++result.moved;
        } catch (...) {
            result.failedIds.append(id);
        }
    }
    if (result.moved > 0)
        co_await _index->save();
    co_return result;
}

QCoro::Task<void> VaultTrash::restoreFromTrash(QString id)
{
    if (_ctx->mk.isNull())
        throw lockedForChange();
    VaultContext::checkNoteId(id);
    const RecordPtr record = _ctx->findRecord(id);
    if (!record)
        throw missingRecord(id);
    bool any = false;
    for (const char* suffix : kNoteSuffixes) {
        const QString from = _ctx->trashFile(id, suffix);
        if (!QFileInfo::exists(from))
            continue;
        any = true;
        const QString to = _ctx->noteFile(id, suffix);
        if (QFileInfo::exists(to)) {
            // Writes of a trashed note land in notes/, so the file there is the newer one;
            // moving the trash copy over it would undo those writes.
            QFile::remove(from);
            continue;
        }
        if (!renameReplacing(from, to))
            throw moveFailed(QFileInfo(from).fileName());
    }
    if (!any)
        throw VaultError(VaultError::Kind::state, QStringLiteral("Trash file missing for id=") + id,
                         QStringLiteral("trash_file_missing"));
    record->trashed = false;
    record->updatedMs = _ctx->now();
    co_await _index->save();
}

void VaultTrash::deleteTrashFiles(const QString& id)
{
    for (const char* suffix : kNoteSuffixes) {
        const QString file = _ctx->trashFile(id, suffix);
        if (QFileInfo::exists(file) && !QFile::remove(file))
            throw VaultError(VaultError::Kind::io,
                             S::tr(QStringLiteral("Could not delete %1."), QStringLiteral("无法删除 %1。"))
                                 .arg(QFileInfo(file).fileName()),
                             QStringLiteral("io"));
    }
}

void VaultTrash::deleteHistoryQuietly(const QString& id)
{
    try {
        const QString dir = _ctx->historyDir(id);
        if (QFileInfo(dir).isDir())
            QDir(dir).removeRecursively();
    } catch (...) {
        qCWarning(lcVault) << "cannot remove the note's history:" << repo_detail::currentErrorText();
    }
}

QCoro::Task<void> VaultTrash::deleteForever(QString id)
{
    if (_ctx->mk.isNull())
        throw lockedForChange();
    VaultContext::checkNoteId(id);
    const RecordPtr record = _ctx->findRecord(id);
    if (!record)
        throw missingRecord(id);
    deleteTrashFiles(id);
    deleteHistoryQuietly(id);
    _ctx->records.removeAll(record);
    co_await _index->save();
}

QCoro::Task<int> VaultTrash::deleteAllTrashed()
{
    if (_ctx->mk.isNull())
        throw lockedForChange();
    QList<RecordPtr> trashed;
    for (const RecordPtr& r : std::as_const(_ctx->records))
        if (r->trashed)
            trashed.append(r);
    if (trashed.isEmpty())
        co_return 0;
    int count = 0;
    for (const RecordPtr& r : std::as_const(trashed)) {
        try {
            deleteTrashFiles(r->id); // a record whose id names no file is refused here
            deleteHistoryQuietly(r->id);
            ++count;
        } catch (...) {
            qCWarning(lcVault) << "cannot delete a trashed note's files:" << repo_detail::currentErrorText();
        }
    }
    _ctx->records.removeIf([](const RecordPtr& r) { return r->trashed; });
    co_await _index->save();
    co_return count;
}

void VaultTrash::reconcileLocations()
{
    if (_ctx->mk.isNull())
        return;
    int moved = 0;
    auto moveIfAlone = [&moved](const QString& from, const QString& to) {
        // A file on both sides is left alone: the one in notes/ is the newer write.
        if (QFileInfo::exists(from) && !QFileInfo::exists(to) && renameReplacing(from, to))
            ++moved;
    };
    QHash<QString, RecordPtr> byId;
    for (const RecordPtr& r : std::as_const(_ctx->records)) {
        byId.insert(r->id, r);
        if (r->trashed && VaultContext::isValidNoteId(r->id))
            for (const char* suffix : kNoteSuffixes)
                moveIfAlone(_ctx->noteFile(r->id, suffix), _ctx->trashFile(r->id, suffix));
    }
    const QStringList inTrash = QDir(_ctx->trashDir).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : inTrash) {
        for (const char* suffix : kNoteSuffixes) {
            if (!name.endsWith(QLatin1String(suffix)))
                continue;
            const QString id = name.left(name.size() - int(qstrlen(suffix)));
            const RecordPtr r = byId.value(id);
            if (r && !r->trashed && VaultContext::isValidNoteId(id))
                moveIfAlone(_ctx->trashFile(id, suffix), _ctx->noteFile(id, suffix));
            break;
        }
    }
    if (moved > 0)
        qCInfo(lcVault) << "moved" << moved << "note file(s) to where the index places them";
}

} // namespace zn
