#pragma once
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

namespace zn {

// Exports that hand files to other programs write them under
// `<private temp folder>/zindle_export/<export time>/`. Nothing deletes them when the
// export ends, so the vault-open maintenance empties that folder, sparing the entries
// the inbound-file service is still importing (the keep set, full paths).
// Deletion never follows a symbolic link: a link is removed, its target is left alone.

inline constexpr const char* kExportFolderName = "zindle_export";

// `<private temp folder>/zindle_export`; empty when there is no private temp folder.
QString transientExportDir();

// Purges the export folder of the private temp folder. Never fails; failures are logged.
QCoro::Task<void> sweepAllTransientArtifacts(QSet<QString> keep);
// Purges `<tempDir>/zindle_export`: all of it when keep is empty, else every direct entry
// whose full path is not in keep.
QCoro::Task<void> purgeNamedDir(QString tempDir, QSet<QString> keep);

} // namespace zn
