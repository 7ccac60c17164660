#pragma once
#include "services/notes/note_file_store.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace zn {

enum class BlockMergeDeclineReason {
    badPath, vaultLocked, recordMissing, mkWrapMissing, npLocked, fileMissing, decryptFailed, docMissing, encryptFailed
};
QString blockMergeDeclineCode(BlockMergeDeclineReason reason); // "bad_path", ...

struct BlockMergeOutcome {
    std::optional<QByteArray> mergedBytes; // UTF-8 envelope text of the merged primary JSON
    std::optional<BlockMergeDeclineReason> declineReason;
    int mergedBlockCount = 0;
    bool baseUnreadable = false; // a base was given but did not decrypt: merged two-way
};

// Merges a note changed on both sides, block by block: decrypts base (optional), local and
// remote files with the note key, merges, and encrypts the result. Writes nothing. Expected
// failures come back as a decline reason; index lookups and the merge itself may throw.
// The store must outlive the task.
QCoro::Task<BlockMergeOutcome> mergeNoteBlocksForSync(std::optional<QString> baseFile, QString localFile,
                                                      QString relativePath, QString remoteFile, NoteFileStore* repo,
                                                      qint64 nowMs);

} // namespace zn
