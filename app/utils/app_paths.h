#pragma once
#include <QString>

namespace zn {

// Where the program keeps its own files on Linux.
// Application support: the XDG data location (settings, drafts, window registry).
// State: the XDG state folder (start-up error log).
// Tests point both elsewhere with setRootOverride().
class AppPaths {
public:
    static QString applicationSupportDir();
    static QString stateDir();
    static void setRootOverride(const QString& root); // empty restores the defaults
};

} // namespace zn
