#pragma once
#include <QString>
#include <optional>

namespace zn {

// The program's one private temporary folder (mode 0700, owned by the user), under
// XDG_RUNTIME_DIR when usable, else the user's cache folder. Never a fixed name in
// the shared /tmp. Every temporary file of the program lives here.
class PrivateTempDir {
public:
    // The folder, created on first use. Empty when no safe folder can be had.
    static QString path();
    // A fresh, unique path inside the folder ("<prefix>-<random><suffix>"); the file is not created.
    static QString newFilePath(const QString& prefix, const QString& suffix = {});
    // Checks that a folder is a real directory (not a symlink), owned by us, mode 0700,
    // fixing the mode when only that is wrong. Exposed for tests.
    static bool ensurePrivateFolder(const QString& dir);
    static void setBaseOverride(const QString& base); // tests; empty restores the default
};

} // namespace zn
