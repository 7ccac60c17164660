#pragma once
#include "models/note_entry.h"

#include <QHash>
#include <QList>
#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace zn {

class EncryptedRepo;
struct IndexRecord;

// Note file path → pin position.
using PinOrder = QHash<QString, int>;

inline const QString kMaskedBody = QStringLiteral("(Encrypted)");

// The id of a note file: less ".md.enc", else ".md", else the last extension.
QString noteIdFromPath(const QString& path);
QString noteFilePath(const QString& vaultDir, const QString& id);

// One list entry per index record, in record order, from the index alone: no body is
// decrypted, each stands in with a masked placeholder. Empty and date-filter tag names are
// dropped from the records themselves, so the next index save stores the cleaned list.
std::vector<NoteEntry> libraryEntriesFromRecords(const QList<std::shared_ptr<IndexRecord>>& records,
                                                 const QString& vaultDir);
// Pinned first (by pin position, unknown positions last), then newest update first.
void sortLibraryNotes(std::vector<NoteEntry>& notes, const PinOrder& pinOrder);

// The whole scan: reads the index (pruning records whose note file is gone unless a sync
// service owns the vault), builds and sorts the list. A failed index read throws.
QCoro::Task<std::vector<NoteEntry>> scanVault(EncryptedRepo* repo, PinOrder pinOrder, bool syncActive = false);

} // namespace zn
