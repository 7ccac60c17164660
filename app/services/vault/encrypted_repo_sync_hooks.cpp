// What sync needs of the repository: the records as plain JSON, and a way to replace
// them with the merged ones.
#include "services/vault/encrypted_repo.h"

#include "l10n/s.h"
#include "utils/log_categories.h"

#include <QDebug>

namespace zn {

nlohmann::ordered_json EncryptedRepo::exportIndexItemsForSync() const
{
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    for (const RecordPtr& r : _records)
        items.push_back(r->toJson());
    return items;
}

QCoro::Task<void> EncryptedRepo::mergeIndexFromSync(nlohmann::ordered_json items)
{
    // Records merged in the middle of a key change would keep wraps under the old key.
    if (_rotationInProgress)
        throw VaultError(VaultError::Kind::state,
                         S::tr(QStringLiteral("The vault password is being changed; sync will try again afterwards."),
                               QStringLiteral("正在更改库密码；同步将在完成后重试。")),
                         QStringLiteral("rotation_running"));
    if (!items.is_array())
        throw VaultError(VaultError::Kind::type, QStringLiteral("The merged index is not a list"));
    QList<RecordPtr> merged;
    merged.reserve(qsizetype(items.size()));
    QSet<QString> mergedIds;
    for (const nlohmann::ordered_json& item : items) {
        auto record = std::make_shared<IndexRecord>(IndexRecord::fromJson(item));
        mergedIds.insert(record->id);
        merged.append(std::move(record));
    }
    QList<RecordPtr> pending;
    for (const RecordPtr& r : std::as_const(_records))
        if (_pendingInsertIds.contains(r->id) && !mergedIds.contains(r->id))
            pending.append(r);
    if (!pending.isEmpty())
        qCInfo(lcVault) << "merging the index from sync keeps" << pending.size() << "insert(s) not yet saved";
    _records = pending + merged;
    auto save = _saveIndex();
    co_await save;
}

} // namespace zn
