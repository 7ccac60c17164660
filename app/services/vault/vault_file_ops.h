#pragma once
#include <QString>

namespace zn {

// Small durable file operations the vault's key changes and migrations rely on.
// Stateless; every function is safe on any thread. Errors are VaultError (io).
struct VaultFileOps {
    // Copies src to dst through a temporary sibling that is flushed to disk and then
    // renamed over dst, so dst is either the old file or the whole copy.
    static void copyDurably(const QString& src, const QString& dst);
    // A hard link when the file system allows it (free, and the link keeps the old
    // content when the original is later replaced by rename), else a durable copy.
    static void linkOrCopy(const QString& src, const QString& dst);
    // Writes the bytes to path and flushes them to disk before returning.
    static void writeDurably(const QString& path, const QByteArray& bytes);
    // Flushes a folder's entries (renames, creations, removals) to disk; best effort.
    static void syncDir(const QString& dir);
    // Whether a file exists, without following a final symlink. VaultError (io,
    // "Cannot check existence of file") when the file system cannot answer.
    static bool existsOrThrow(const QString& path);
    // Sets the modification time (ms since the epoch); best effort.
    static void setModifiedMs(const QString& path, qint64 ms);
};

} // namespace zn
