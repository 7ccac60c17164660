#pragma once
#include "models/note_entry.h"

#include <QString>
#include <optional>

namespace zn {

// The text form of a note: a Markdown body behind a "---" fenced header of `key: value` lines.
// The reader accepts more keys and spellings than the writer writes. Pure and synchronous;
// reading may create tags through the active TagResolver when it migrates a plain tag list.

struct FrontMatterSplit {
    std::optional<QString> header; // trimmed text between the fences; nothing without a header
    QString body;                  // untrimmed; the whole text when there is no header
};

FrontMatterSplit splitFrontMatter(const QString& text);
// Bad values fall back to their defaults; never throws for header content.
NoteEntry parseNote(const QString& filePath, const QString& text, qint64 nowMs);
QString serializeNote(const NoteMeta& meta, const QString& body);
// Plain names → static, imported assignments stamped createdMs; duplicates collapse.
NoteTags migrateFromV1Tags(const QStringList& names, qint64 createdMs);

} // namespace zn
