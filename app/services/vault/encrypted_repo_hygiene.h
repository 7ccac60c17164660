#pragma once
#include "services/vault/vault_crypto.h"

#include <QList>
#include <QString>
#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

namespace zn {

struct VaultContext;
class VaultIndexStore;

// Index hygiene: records without a note file (orphans) and records that came from
// another vault (foreign). A record is only ever removed when no note file of its id
// exists anywhere in the vault; removed records are first kept, sealed under the vault
// data key, in .keyguard/quarantine. The context and the index store must outlive the tasks.
namespace vault_hygiene {

struct ForeignEntry {
    QString id;
    QString title;
};
struct ForeignDiagnosis {
    int scannedCount = 0;
    QList<ForeignEntry> entries;
};
using NoteFileTest = std::function<bool(const QString& id, bool trashed)>;

QCoro::Task<int> pruneOrphanedRecords(VaultContext* ctx, VaultIndexStore* index);
QCoro::Task<bool> isForeignVaultItem(SecretKey mk, QString id, std::optional<nlohmann::ordered_json> mkWrap,
                                     NoteFileTest noteFileExists, bool trashed);
QCoro::Task<nlohmann::ordered_json> filterDecryptableItems(SecretKey mk, nlohmann::ordered_json items,
                                                           NoteFileTest noteFileExists);
// The items unchanged while locked or while a key change runs.
QCoro::Task<nlohmann::ordered_json> filterOwnVaultItems(VaultContext* ctx, nlohmann::ordered_json items);
QCoro::Task<ForeignDiagnosis> diagnoseForeignIndexEntries(VaultContext* ctx);
QCoro::Task<int> purgeForeignIndexEntries(VaultContext* ctx, VaultIndexStore* index);

} // namespace vault_hygiene
} // namespace zn
