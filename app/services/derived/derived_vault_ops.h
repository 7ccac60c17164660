#pragma once
#include "services/derived/derived_service.h"

namespace zn {

class EncryptedRepo;

// The four operations that bind the derived service to an open vault: the index is kept
// encrypted as a vault blob; notes are read as primary JSON; a note with its own password
// is never indexed (its text must not leave it). The repository must outlive the service's
// use of them (call cancelPendingTimers before dropping it).
struct DerivedVaultOps {
    DerivedService::LoadBlob loadBlob;
    DerivedService::ListNoteIds listNoteIds;
    DerivedService::NoteLoader noteLoader;
    DerivedService::PersistBlob persistBlob;

    static DerivedVaultOps forRepo(EncryptedRepo* repo);
};

// Binds the service to the vault and, when its stored index was missing, unreadable or
// stale, starts a rebuild in the background (progress on rebuildProgress).
QCoro::Task<void> bindDerivedServiceToVault(DerivedService* service, EncryptedRepo* repo);

} // namespace zn
