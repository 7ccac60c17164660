#pragma once
#include <QByteArrayView>
#include <QString>

namespace zn {

// The one way a whole file is replaced: the bytes go to a temporary sibling (owner-only,
// never through a symlink), are flushed to disk, and the sibling is renamed over the
// target, so a reader or a crash sees the old file or the new one, never a mix. The
// folder is synced afterwards so the rename itself survives a power cut.
// Blocking: callers with large files or on the UI thread run it on a worker.
struct AtomicWriteOptions {
    QString tmpPath;          // empty: "<path>.<pid>-<random>.tmp"
    bool createFolder = true; // make the parent folder first
    int mode = 0600;
};

// An error text, empty on success. On failure the target is untouched and the temporary
// sibling removed.
QString writeFileAtomically(const QString& path, QByteArrayView bytes, const AtomicWriteOptions& options = {});

// Writes bytes to path in place (created or truncated, mode 0600) and fsyncs it: for
// files that are renamed into place by the caller. An error text, empty on success.
QString writeFileDurably(const QString& path, QByteArrayView bytes, int mode = 0600);

// fsync of a folder, so renames and creations inside it are durable. Best effort.
void syncFolder(const QString& folder);

} // namespace zn
