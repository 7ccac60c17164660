#pragma once
#include <QList>
#include <QHash>
#include <QString>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

namespace zn {

// The armed re-emit probes: an editor arms a note before it hands the disk version back, and
// the note's next write reports how that version compared. A probe lives lifetimeMs; at most
// maxArmed are armed, and arming one more drops the one armed earliest (of equal times, the
// later in arming order). Holds the disk version read while a probe is live, for the report.
// UI thread only.
class ReemitProbes {
public:
    ReemitProbes(qint64 lifetimeMs, int maxArmed) : _lifetimeMs(lifetimeMs), _maxArmed(maxArmed) {}

    void arm(const QString& noteId, qint64 nowMs);
    // Armed and not expired; an expired probe is dropped.
    bool live(const QString& noteId, qint64 nowMs);
    void disarm(const QString& noteId);
    void rememberDiskJson(const QString& noteId, const nlohmann::ordered_json& document);
    std::optional<nlohmann::ordered_json> diskJson(const QString& noteId) const;
    void clear();

private:
    qint64 _lifetimeMs;
    int _maxArmed;
    std::map<QString, qint64> _armedAt;
    QList<QString> _order;
    QHash<QString, nlohmann::ordered_json> _diskJson;
};

} // namespace zn
