#include "core/windows/window_registry.h"

namespace zn {

std::optional<qint64> WindowRegistry::findNoteWindow(const QString& noteId) const
{
    const auto it = _windows.constFind(noteId);
    if (it == _windows.constEnd())
        return std::nullopt;
    return *it;
}

QStringList WindowRegistry::windowNotes(qint64 windowId) const
{
    QStringList out;
    for (auto it = _windows.constBegin(); it != _windows.constEnd(); ++it)
        if (it.value() == windowId)
            out.append(it.key());
    out.sort();
    return out;
}

void WindowRegistry::cleanupStaleEntries(const QList<qint64>& liveWindows)
{
    for (auto it = _windows.begin(); it != _windows.end();) {
        if (it.value() != kMainWindow && !liveWindows.contains(it.value()))
            it = _windows.erase(it);
        else
            ++it;
    }
}

} // namespace zn
