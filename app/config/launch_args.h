#pragma once
#include <QString>
#include <QStringList>
#include <optional>

namespace zn {

// What the command line asks for: the main window, or a sub-window given as
// `multi_window <id> <json>` with "type" "editor", "user_guide" or "slides".
struct LaunchPlan {
    enum class Kind { mainWindow, editor, userGuide, slides };
    Kind kind = Kind::mainWindow;
    qint64 windowId = 0;
    QString noteId;                 // editor, slides
    QString notePath;               // editor, slides
    std::optional<QString> locale;  // user_guide
    bool borderless = false;        // slides: only when the JSON value is the boolean true
    // Set when a sub-window command line was given but could not be used; the
    // main window starts instead and this text tells the user why.
    QString problem;
    QStringList rest;               // other arguments (note packages to import)

    bool isSubWindow() const { return kind != Kind::mainWindow; }
};

// `args` excludes the program name.
LaunchPlan parseLaunchArgs(const QStringList& args);

} // namespace zn
