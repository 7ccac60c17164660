// What sync needs of the index: the records as plain JSON, and a way to replace them
// with the merged ones.
#include "services/vault/vault_index_store.h"

#include "services/vault/vault_context.h"

#include "l10n/s.h"
#include "utils/log_categories.h"

#include <QDebug>

namespace zn {

nlohmann::ordered_json VaultIndexStore::exportItemsForSync() const
{
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    for (const RecordPtr& r : _ctx->records)
        items.push_back(r->toJson());
    return items;
}

QCoro::Task<void> VaultIndexStore::mergeFromSync(nlohmann::ordered_json items)
{
    // Records merged in the middle of a key change would keep wraps under the old key.
    if (_ctx->rotationInProgress)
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
    for (const RecordPtr& r : std::as_const(_ctx->records))
        if (_ctx->pendingInsertIds.contains(r->id) && !mergedIds.contains(r->id))
            pending.append(r);
    if (!pending.isEmpty())
        qCInfo(lcVault) << "merging the index from sync keeps" << pending.size() << "insert(s) not yet saved";
    _ctx->records = pending + merged;
    auto write = save();
    co_await write;
}

} // namespace zn
