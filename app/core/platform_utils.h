#pragma once
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

namespace zn {

// The user's standard folders and the one door through which the program opens
// addresses and folders outside itself.

using FolderExists = std::function<bool(const QString&)>;
using EnvLookup = std::function<std::optional<QString>(const QString&)>;

std::optional<QString> userHomeDirOrNull();
QString userDocumentsDir();
// The Documents rule with the file system and the environment given:
// HOME (else the working folder) joined with "Documents" when it exists, else HOME.
QString resolveUserDocumentsDir(const FolderExists& exists, const EnvLookup& env);
QString userDownloadsDir();

inline bool isMacSandbox() { return false; }

// Only http, https and mailto addresses are handed to the desktop; anything else is refused.
bool isLaunchableUrl(const QUrl& url);
// Opens the address with the desktop's handler. Never throws, never tells the caller.
QCoro::Task<void> safeLaunchUrl(QString text);
// Opens an existing folder in the desktop's file manager; does nothing for files or
// missing folders. Goes through the desktop opener, never a shell or a configured program.
QCoro::Task<void> openInFileExplorer(QString path);

} // namespace zn
