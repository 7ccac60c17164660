#include "services/notes/note_service.h"

#include "models/json_read.h"
#include "services/notes/note_service_internal.h"
#include "utils/log_categories.h"

namespace zn {

using nlohmann::ordered_json;
using note_service_detail::compactText;
using note_service_detail::errorText;
using note_service_detail::indexFieldsOf;

// ---- the re-emit probe ---------------------------------------------------------------

void NoteService::armReemitProbe(const QString& noteId) { _probes.arm(noteId, now()); }

bool NoteService::reemitProbeLive(const QString& noteId) { return _probes.live(noteId, now()); }

void NoteService::reportReemitProbe(const QString& noteId, const QString& outcome, const QString& detail)
{
    _probes.disarm(noteId);
    log("reemitProbe", outcome, noteId, detail);
    if (onReemitProbe) {
        try {
            onReemitProbe(noteId, outcome, detail);
        } catch (const std::exception& e) {
            qCWarning(lcNotes) << "re-emit probe hook failed:" << errorText(e);
        }
    }
}

// ---- reading and the cache ---------------------------------------------------------

QCoro::Task<std::optional<ordered_json>> NoteService::tryReadPrimaryJson(QString noteId, std::optional<QString> npPassword)
{
    if (std::optional<ordered_json> hit = _cache.fresh(noteId)) {
        log("readPJ", "cache-hit", noteId);
        co_return hit;
    }
    if (!_deps.store) {
        qCWarning(lcNotes) << "reading a note failed: no vault is open";
        co_return std::nullopt;
    }
    const AliveFlag alive = _alive;
    try {
        auto reading = _deps.store->readPrimaryJson(noteId, npPassword);
        auto doc = co_await reading;
        if (!*alive)
            co_return doc;
        if (!doc) {
            log("readPJ", "null", noteId);
            co_return std::nullopt;
        }
        _cache.put(noteId, *doc);
        recordDiskStateSmart(noteId, *doc);
        QString format;
        if (doc->contains("format") && (*doc)["format"].is_string())
            format = json::qs((*doc)["format"].get<std::string>());
        else if (doc->contains("schema"))
            format = (*doc)["schema"].is_string() ? json::qs((*doc)["schema"].get<std::string>()) : compactText((*doc)["schema"]);
        log("readPJ", "disk", noteId,
            QStringLiteral("rootLen=%1 format=%2").arg(primaryJsonRootLength(*doc)).arg(format));
        co_return doc;
    } catch (const std::exception& e) {
        qCWarning(lcNotes) << "reading a note failed:" << errorText(e);
        co_return std::nullopt;
    }
}

bool NoteService::primaryJsonExists(const QString& noteId) const
{
    return _deps.store && _deps.store->primaryJsonExists(noteId);
}

void NoteService::clearPrimaryJsonCache(const QString& noteId)
{
    _cache.remove(noteId);
    _diskStates.remove(noteId);
}

void NoteService::clearAllPrimaryJsonCache()
{
    const int cleared = _cache.clearUnprotected();
    _diskStates.clear();
    log("clearAllCache", "ok", {}, QStringLiteral("cleared=%1 protected=%2").arg(cleared).arg(_cache.protectedCount()),
        "_scan");
}

bool NoteService::refreshPrimaryJsonCacheTtl(const QString& noteId) { return _cache.refresh(noteId); }

void NoteService::eagerCachePendingPrimaryJson(const QString& noteId)
{
    auto it = _pending.find(noteId);
    if (it == _pending.end() || isStale(*it))
        return;
    auto ds = _diskStates.find(noteId);
    const ordered_json doc =
        buildV2PrimaryJson(it->doc->get(), it->entry, noteId, now(), ds != _diskStates.end() ? &ds->tagCreatedAt : nullptr);
    _cache.put(noteId, doc);
    _cache.protect(noteId);
}

void NoteService::onExternalEncPrimaryJsonWrite(const QString& noteId)
{
    if (!_ownWrites.contains(noteId))
        clearPrimaryJsonCache(noteId);
}

} // namespace zn
