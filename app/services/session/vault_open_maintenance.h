#pragma once
#include <QString>
#include <QCoro/QCoroTask>

#include <memory>

namespace zn {

class EncryptedRepo;
class NoteHistoryService;

// The jobs every vault open starts without awaiting them. The repository must outlive
// the task (the session keeps it until the task is done or the vault is closed; a
// closed vault ends the jobs at their next step).
namespace vault_maintenance {

// History reconciliation, orphaned history folders, stale import staging and the sweep
// of exported temporary files, in that order; the first failure ends it (logged).
QCoro::Task<void> runOnOpen(std::shared_ptr<EncryptedRepo> repo, NoteHistoryService* history, QString vaultPath);

// Trashed notes whose trash files are all older than `days` are deleted for good,
// record and files together, so the index never points at a file that went. Entries
// of the trash folder that belong to no trashed note are left alone. Never fails;
// answers how many notes went.
QCoro::Task<int> cleanupTrashOlderThan(std::shared_ptr<EncryptedRepo> repo, qint64 nowMs, int days = 30);

} // namespace vault_maintenance
} // namespace zn
