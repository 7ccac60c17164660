#pragma once
#include <QString>
#include <optional>

namespace zn {

// The kind of a note, stored by its name ("note", "task", ...).
enum class NoteKind { note, task, project, meeting, reference, journal };

QString noteKindName(NoteKind kind);
// Exact name match only; nothing for any other text.
std::optional<NoteKind> noteKindFromName(const QString& name);
// Every spelling older files used, mapped case-sensitively; anything unknown is a plain note.
NoteKind migrateKind(const QString& stored);

} // namespace zn
