#pragma once
#include <QString>

namespace zn {

// The note id of a note file path: the last segment less one of ".md.enc", ".enc" or ".md"
// (only the first that matches); any other name is returned unchanged.
QString paneNoteIdFromPath(const QString& path);

// A note whose body is stored as encrypted block JSON beside its index record.
bool isPrimaryJsonNotePath(const QString& path);

} // namespace zn
