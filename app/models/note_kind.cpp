#include "models/note_kind.h"

namespace zn {

QString noteKindName(NoteKind kind)
{
    switch (kind) {
    case NoteKind::note: return QStringLiteral("note");
    case NoteKind::task: return QStringLiteral("task");
    case NoteKind::project: return QStringLiteral("project");
    case NoteKind::meeting: return QStringLiteral("meeting");
    case NoteKind::reference: return QStringLiteral("reference");
    case NoteKind::journal: return QStringLiteral("journal");
    }
    return QStringLiteral("note");
}

std::optional<NoteKind> noteKindFromName(const QString& name)
{
    for (auto k : {NoteKind::note, NoteKind::task, NoteKind::project, NoteKind::meeting,
                   NoteKind::reference, NoteKind::journal}) {
        if (noteKindName(k) == name)
            return k;
    }
    return std::nullopt;
}

NoteKind migrateKind(const QString& stored)
{
    if (stored == QLatin1String("diary") || stored == QLatin1String("journal"))
        return NoteKind::journal;
    if (stored == QLatin1String("task"))
        return NoteKind::task;
    if (stored == QLatin1String("project"))
        return NoteKind::project;
    if (stored == QLatin1String("meeting"))
        return NoteKind::meeting;
    if (stored == QLatin1String("reference"))
        return NoteKind::reference;
    return NoteKind::note;
}

} // namespace zn
