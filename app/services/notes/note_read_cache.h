#pragma once
#include "utils/clock.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zn {

// The note service's short-lived cache of primary JSON, read from disk or just written.
// An entry is fresh for ttlMs after it was put or refreshed. A protected entry (a pending
// version shown before it is written) survives clearUnprotected() until unprotected.
// The clock must outlive the cache. UI thread only.
class NoteReadCache {
public:
    NoteReadCache(const Clock& clock, qint64 ttlMs) : _clock(clock), _ttlMs(ttlMs) {}

    // The entry while fresh; a stale one is dropped.
    std::optional<nlohmann::ordered_json> fresh(const QString& noteId);
    void put(const QString& noteId, const nlohmann::ordered_json& document);
    void remove(const QString& noteId);
    // Restarts the entry's time; false when there is none.
    bool refresh(const QString& noteId);
    // Drops every unprotected entry; answers how many entries there were before.
    int clearUnprotected();
    // Drops every entry, protected or not; the protection marks stay.
    void clearEntries();
    void protect(const QString& noteId) { _protected.insert(noteId); }
    void unprotect(const QString& noteId) { _protected.remove(noteId); }
    int protectedCount() const { return int(_protected.size()); }

private:
    const Clock& _clock;
    qint64 _ttlMs;
    QHash<QString, nlohmann::ordered_json> _documents;
    QHash<QString, qint64> _cachedAt;
    QSet<QString> _protected;
};

} // namespace zn
