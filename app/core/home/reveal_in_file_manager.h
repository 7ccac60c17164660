#pragma once
#include <QString>

#include <functional>

namespace zn {

// How a file is shown in the desktop's file manager. Tests replace both.
struct RevealOps {
    // Asks the file manager to show the item (a file:// address) selected; `done(false)` when
    // no file manager answered. Default: org.freedesktop.FileManager1.ShowItems on the
    // session bus, without waiting on the UI thread.
    std::function<void(const QString& uri, std::function<void(bool shown)> done)> showItems;
    // Opens a folder. Default: the program's one opener for local folders.
    std::function<void(const QString& folder)> openFolder;
};

// Shows `path` selected in the file manager; when none answers, opens the folder holding it.
// The path travels only as a file:// address in a bus message: no program is started and no
// shell sees it. A path that does not exist shows nothing.
void revealInFileManager(const QString& path, RevealOps ops = {});

} // namespace zn
