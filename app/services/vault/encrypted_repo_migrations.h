#pragma once
#include <QCoro/QCoroTask>

namespace zn {

struct VaultContext;

// Older vault layouts brought up to date at every open. Each step checks a file before
// converting it, so a second run changes nothing; a failed file keeps its old form and is
// tried again next time. The context must outlive the tasks.
namespace vault_migrations {

// Backups of the index and the key file moved from the vault folder into the keyguard;
// needs the keyguard paths, not the key.
QCoro::Task<void> migrateOldBackups(VaultContext* ctx);
// Once unlocked: plain derived data encrypted, vault blobs moved to the vault data key and
// decoration blobs to the master key.
QCoro::Task<void> runOpenMigrations(VaultContext* ctx);

} // namespace vault_migrations
} // namespace zn
