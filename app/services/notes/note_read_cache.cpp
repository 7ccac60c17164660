#include "services/notes/note_read_cache.h"

namespace zn {

std::optional<nlohmann::ordered_json> NoteReadCache::fresh(const QString& noteId)
{
    if (_documents.contains(noteId) && _cachedAt.contains(noteId) && _clock.nowMs() - _cachedAt.value(noteId) < _ttlMs)
        return _documents.value(noteId);
    remove(noteId);
    return std::nullopt;
}

void NoteReadCache::put(const QString& noteId, const nlohmann::ordered_json& document)
{
    _documents.insert(noteId, document);
    _cachedAt.insert(noteId, _clock.nowMs());
}

void NoteReadCache::remove(const QString& noteId)
{
    _documents.remove(noteId);
    _cachedAt.remove(noteId);
}

bool NoteReadCache::refresh(const QString& noteId)
{
    if (!_documents.contains(noteId))
        return false;
    _cachedAt.insert(noteId, _clock.nowMs());
    return true;
}

int NoteReadCache::clearUnprotected()
{
    const int before = int(_documents.size());
    if (_protected.isEmpty()) {
        clearEntries();
        return before;
    }
    for (const auto& id : _documents.keys()) {
        if (!_protected.contains(id))
            remove(id);
    }
    return before;
}

void NoteReadCache::clearEntries()
{
    _documents.clear();
    _cachedAt.clear();
}

} // namespace zn
