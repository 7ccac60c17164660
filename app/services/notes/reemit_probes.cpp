#include "services/notes/reemit_probes.h"

namespace zn {

void ReemitProbes::arm(const QString& noteId, qint64 nowMs)
{
    if (int(_armedAt.size()) >= _maxArmed && !_armedAt.count(noteId)) {
        // Earliest arm time; of equal times the later one in arming order.
        QString victim;
        qint64 best = 0;
        for (const auto& id : _order) {
            const qint64 t = _armedAt.at(id);
            if (victim.isNull() || t <= best) {
                victim = id;
                best = t;
            }
        }
        disarm(victim);
    }
    if (!_armedAt.count(noteId))
        _order.append(noteId);
    _armedAt[noteId] = nowMs;
    _diskJson.remove(noteId);
}

bool ReemitProbes::live(const QString& noteId, qint64 nowMs)
{
    auto it = _armedAt.find(noteId);
    if (it == _armedAt.end())
        return false;
    if (nowMs - it->second <= _lifetimeMs)
        return true;
    disarm(noteId);
    return false;
}

void ReemitProbes::disarm(const QString& noteId)
{
    _armedAt.erase(noteId);
    _order.removeAll(noteId);
    _diskJson.remove(noteId);
}

void ReemitProbes::rememberDiskJson(const QString& noteId, const nlohmann::ordered_json& document)
{
    _diskJson.insert(noteId, document);
}

std::optional<nlohmann::ordered_json> ReemitProbes::diskJson(const QString& noteId) const
{
    auto it = _diskJson.find(noteId);
    if (it == _diskJson.end())
        return std::nullopt;
    return *it;
}

void ReemitProbes::clear()
{
    _armedAt.clear();
    _order.clear();
    _diskJson.clear();
}

} // namespace zn
