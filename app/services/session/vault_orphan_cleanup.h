#pragma once
#include "services/vault/attachment_registry.h"

#include <QCoro/QCoroTask>

namespace zn {

class EncryptedRepo;

struct OrphanCleanupResult {
    OrphanSweepOutcome moved;
    int skippedNotes = 0; // references not readable in full: nothing of theirs was touched
};

// Moves every attachment file of the open vault that its note no longer references
// (directly or through an alias) into .trash/orphans; nothing is deleted. A note whose
// references cannot be read is passed over; one whose alias check fails is skipped whole.
// Fails (files moved until then stay moved) when the index or the attachments folder
// cannot be listed. The repository must outlive the task.
QCoro::Task<OrphanCleanupResult> cleanRedundantAttachments(EncryptedRepo* repo);

// "Cleanup complete: removed N files, freed X.XX MB", with the skip note when notes were skipped.
QString orphanCleanupMessage(const OrphanCleanupResult& result);

} // namespace zn
