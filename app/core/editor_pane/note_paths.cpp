#include "core/editor_pane/note_paths.h"

namespace zn {

QString paneNoteIdFromPath(const QString& path)
{
    QString name = path.section(QLatin1Char('/'), -1);
    for (const QLatin1String suffix : {QLatin1String(".md.enc"), QLatin1String(".enc"), QLatin1String(".md")})
        if (name.endsWith(suffix))
            return name.left(name.size() - suffix.size());
    return name;
}

bool isPrimaryJsonNotePath(const QString& path)
{
    return path.endsWith(QLatin1String(".md.enc"));
}

} // namespace zn
