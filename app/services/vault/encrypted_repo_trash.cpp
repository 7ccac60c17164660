// The trash: a note's files moved into `.trash` plus the `trashed` flag of its record.
// Attachments and drafts stay where they are; history goes with a final delete.
#include "services/vault/encrypted_repo.h"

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

EncryptedRepo::RecordPtr EncryptedRepo::_placeholderRecord(const QString& id, qint64 now) const
{
    auto r = std::make_shared<IndexRecord>();
    r->id = id;
    r->kind = QStringLiteral("note");
    r->title = id.left(8);
    r->createdMs = now;
    r->updatedMs = now;
    r->trashed = true;
    r->wraps = ojson::object();
    if (!_records.isEmpty() && _records.first()->hasWrap("mk"))
        r->wraps["mk"] = _records.first()->wraps["mk"];
    return r;
}

// Steps of one move without the index save; the record is flagged only after its files moved.
QCoro::Task<void> EncryptedRepo::_moveOneToTrash(QString id, qint64 now)
{
    _checkNoteId(id);
    RecordPtr record = _findRecord(id);
    if (!record) {
        co_await _loadIndex();
        record = _findRecord(id);
    }
    if (!record) {
        record = _placeholderRecord(id, now);
        _records.append(record);
    }
    for (const char* suffix : kNoteSuffixes) {
        const QString from = _noteFile(id, suffix);
        if (QFileInfo::exists(from) && !renameReplacing(from, _trashFile(id, suffix)))
            throw moveFailed(QFileInfo(from).fileName());
    }
    // A reload may have replaced the record while we waited.
    if (RecordPtr current = _findRecord(id))
        record = current;
    record->trashed = true;
    record->updatedMs = now;
}

QCoro::Task<void> EncryptedRepo::moveToTrash(QString id)
{
    if (_mk.isNull())
        throw lockedForChange();
    auto move = _moveOneToTrash(id, _now());
    co_await move;
    co_await _saveIndex();
}

QCoro::Task<EncryptedRepo::BatchTrashResult> EncryptedRepo::batchMoveToTrash(QStringList ids)
{
    if (_mk.isNull())
        throw lockedForChange();
    const qint64 now = _now();
    BatchTrashResult result;
    for (const QString& id : std::as_const(ids)) {
        try {
            auto move = _moveOneToTrash(id, now);
            co_await move;
            ++result.moved;
        } catch (...) {
            result.failedIds.append(id);
        }
    }
    if (result.moved > 0)
        co_await _saveIndex();
    co_return result;
}

QCoro::Task<void> EncryptedRepo::restoreFromTrash(QString id)
{
    if (_mk.isNull())
        throw lockedForChange();
    _checkNoteId(id);
    const RecordPtr record = _findRecord(id);
    if (!record)
        throw missingRecord(id);
    bool any = false;
    for (const char* suffix : kNoteSuffixes) {
        const QString from = _trashFile(id, suffix);
        if (!QFileInfo::exists(from))
            continue;
        any = true;
        const QString to = _noteFile(id, suffix);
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
    record->updatedMs = _now();
    co_await _saveIndex();
}

void EncryptedRepo::_deleteTrashFiles(const QString& id)
{
    for (const char* suffix : kNoteSuffixes) {
        const QString file = _trashFile(id, suffix);
        if (QFileInfo::exists(file) && !QFile::remove(file))
            throw VaultError(VaultError::Kind::io,
                             S::tr(QStringLiteral("Could not delete %1."), QStringLiteral("无法删除 %1。"))
                                 .arg(QFileInfo(file).fileName()),
                             QStringLiteral("io"));
    }
}

void EncryptedRepo::_deleteHistoryQuietly(const QString& id)
{
    try {
        const QString dir = _historyDir(id);
        if (QFileInfo(dir).isDir())
            QDir(dir).removeRecursively();
    } catch (...) {
        qCWarning(lcVault) << "cannot remove the note's history:" << repo_detail::currentErrorText();
    }
}

QCoro::Task<void> EncryptedRepo::deleteForever(QString id)
{
    if (_mk.isNull())
        throw lockedForChange();
    _checkNoteId(id);
    const RecordPtr record = _findRecord(id);
    if (!record)
        throw missingRecord(id);
    _deleteTrashFiles(id);
    _deleteHistoryQuietly(id);
    _records.removeAll(record);
    co_await _saveIndex();
}

QCoro::Task<int> EncryptedRepo::deleteAllTrashed()
{
    if (_mk.isNull())
        throw lockedForChange();
    QList<RecordPtr> trashed;
    for (const RecordPtr& r : std::as_const(_records))
        if (r->trashed)
            trashed.append(r);
    if (trashed.isEmpty())
        co_return 0;
    int count = 0;
    for (const RecordPtr& r : std::as_const(trashed)) {
        try {
            _deleteTrashFiles(r->id); // a record whose id names no file is refused here
            _deleteHistoryQuietly(r->id);
            ++count;
        } catch (...) {
            qCWarning(lcVault) << "cannot delete a trashed note's files:" << repo_detail::currentErrorText();
        }
    }
    _records.removeIf([](const RecordPtr& r) { return r->trashed; });
    co_await _saveIndex();
    co_return count;
}

QCoro::Task<QList<EncryptedRepo::RecordPtr>> EncryptedRepo::listTrash()
{
    if (_mk.isNull()) {
        try {
            auto unlock = _ensureUnlocked(
                S::tr(QStringLiteral("Enter vault password to view trash"), QStringLiteral("请输入库密码以查看回收站")));
            co_await unlock;
        } catch (...) {
            qCWarning(lcVault) << "unlocking to list the trash failed:" << repo_detail::currentErrorText();
        }
    }
    QList<RecordPtr> out;
    for (const RecordPtr& r : std::as_const(_records))
        if (r->trashed)
            out.append(r);
    co_return out;
}

void EncryptedRepo::_reconcileTrashLocations()
{
    if (_mk.isNull())
        return;
    int moved = 0;
    auto moveIfAlone = [&moved](const QString& from, const QString& to) {
        // A file on both sides is left alone: the one in notes/ is the newer write.
        if (QFileInfo::exists(from) && !QFileInfo::exists(to) && renameReplacing(from, to))
            ++moved;
    };
    QHash<QString, RecordPtr> byId;
    for (const RecordPtr& r : std::as_const(_records)) {
        byId.insert(r->id, r);
        if (r->trashed && isValidNoteId(r->id))
            for (const char* suffix : kNoteSuffixes)
                moveIfAlone(_noteFile(r->id, suffix), _trashFile(r->id, suffix));
    }
    const QStringList inTrash = QDir(_trashDir).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : inTrash) {
        for (const char* suffix : kNoteSuffixes) {
            if (!name.endsWith(QLatin1String(suffix)))
                continue;
            const QString id = name.left(name.size() - int(qstrlen(suffix)));
            const RecordPtr r = byId.value(id);
            if (r && !r->trashed && isValidNoteId(id))
                moveIfAlone(_trashFile(id, suffix), _noteFile(id, suffix));
            break;
        }
    }
    if (moved > 0)
        qCInfo(lcVault) << "moved" << moved << "note file(s) to where the index places them";
}

} // namespace zn
