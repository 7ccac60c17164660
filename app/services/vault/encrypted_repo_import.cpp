// What a failed package import needs to undo in the index.
#include "services/vault/encrypted_repo.h"

namespace zn {

void EncryptedRepo::discardInsertedRecords(const QStringList& ids)
{
    for (const QString& id : ids) {
        if (!_pendingInsertIds.contains(id))
            continue;
        _pendingInsertIds.remove(id);
        _records.removeIf([&](const RecordPtr& r) { return r->id == id; });
    }
}

} // namespace zn
