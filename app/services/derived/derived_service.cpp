#include "services/derived/derived_service.h"

#include "utils/clock.h"
#include "utils/log_categories.h"
#include "utils/worker.h"

#include <QPointer>

#include <functional>
#include <string>

namespace zn {
namespace {

using ojson = nlohmann::ordered_json;

QString statsText(const QMap<QString, qint64>& stats)
{
    QStringList parts;
    for (auto it = stats.begin(); it != stats.end(); ++it)
        parts.append(it.key() + QStringLiteral(": ") + QString::number(it.value()));
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

struct LoadedNote {
    QString id;
    ojson json;
};

// Runs on a worker: the whole index from the loaded notes, in listing order.
DerivedIndex deriveAll(const std::vector<LoadedNote>& notes, qint64 now)
{
    std::vector<NoteDerivationInput> inputs;
    inputs.reserve(notes.size());
    for (const LoadedNote& n : notes)
        inputs.push_back(NoteDerivationInput::fromNoteJson(n.id, n.json, now));
    BacklinkMap backlinks = BacklinksBuilder::buildFull(inputs);
    for (size_t i = 0; i < notes.size(); ++i)
        BacklinksBuilder::appendCanvasEdgeBacklinks(backlinks, inputs[i].noteId, inputs[i].updatedAt, notes[i].json);
    return DerivedIndex(std::move(backlinks), ResourceIndexBuilder::buildFull(inputs),
                        TagIndexBuilder::buildFull(inputs), SearchIndexBuilder::buildFull(inputs), DerivedIndex::kVersion,
                        now);
}

// Holds a task nobody awaits until it ends, so its failure is logged rather than lost.
QCoro::Task<void> logFailureOf(QCoro::Task<void> task, QString what)
{
    try {
        co_await task;
    } catch (const std::exception& e) {
        qCWarning(lcLibrary).noquote() << "[DerivedService]" << what << "failed:" << e.what();
    }
}

} // namespace

DerivedService::DerivedService(TimerSource* timers, QObject* parent)
    : QObject(parent), _timers(timers ? timers : &TimerSource::qt())
{
}

DerivedService::~DerivedService()
{
    *_alive = false;
    cancelPendingTimers();
}

DerivedService& DerivedService::instance()
{
    static DerivedService* service = new DerivedService(); // lives as long as the process
    return *service;
}

void DerivedService::emitEvent(const DerivedIndexEvent& event)
{
    Q_EMIT updated(event);
}

QCoro::Task<void> DerivedService::init(LoadBlob loadBlob, ListNoteIds listNoteIds, NoteLoader noteLoader,
                                       PersistBlob persistBlob)
{
    _loadBlob = std::move(loadBlob);
    _listNoteIds = std::move(listNoteIds);
    _noteLoader = std::move(noteLoader);
    _persistBlob = std::move(persistBlob);
    _lastPersistedHash = 0;
    _needsRebuild = true;
    std::weak_ptr<bool> alive = _alive;
    try {
        std::optional<QString> text;
        if (_loadBlob) {
            auto load = _loadBlob(kBlobKey);
            text = co_await load;
        }
        if (alive.expired())
            co_return;
        if (!text) {
            _index = DerivedIndex::empty();
        } else {
            const std::string utf8 = text->toStdString();
            // Parsing a large index is work for a worker, not the UI thread.
            auto parse = runOnWorker([utf8] { return DerivedIndex::fromJson(ojson::parse(utf8)); });
            DerivedIndex loaded = co_await parse;
            if (alive.expired())
                co_return;
            if (loaded.version == DerivedIndex::kVersion) {
                _index = std::move(loaded);
                _needsRebuild = false;
                qCInfo(lcLibrary).noquote() << "[DerivedService] Loaded index:" << statsText(_index.stats());
            } else {
                qCInfo(lcLibrary).noquote() << QStringLiteral("[DerivedService] Discarding stale index (v%1 != v%2) — will rebuild")
                                                   .arg(loaded.version)
                                                   .arg(DerivedIndex::kVersion);
                _index = DerivedIndex::empty();
            }
        }
    } catch (const std::exception& e) {
        if (alive.expired())
            co_return;
        qCWarning(lcLibrary) << "[DerivedService] Load error:" << e.what();
        _index = DerivedIndex::empty();
    }
    _initialized = true;
}

void DerivedService::updateNoteDebounced(const QString& noteId)
{
    if (auto it = _noteTimers.find(noteId); it != _noteTimers.end()) {
        _timers->cancel(*it);
        _noteTimers.erase(it);
    }
    QPointer<DerivedService> self(this);
    const int handle = _timers->start(kNoteDebounceMs, [self, noteId] {
        if (!self)
            return;
        self->_noteTimers.remove(noteId);
        // Nobody waits: a failure is logged and the note keeps its earlier entries.
        logFailureOf(self->updateNote(noteId), QStringLiteral("Update of ") + noteId);
    });
    _noteTimers.insert(noteId, handle);
}

QCoro::Task<void> DerivedService::updateNote(QString noteId)
{
    if (!_noteLoader)
        co_return;
    std::weak_ptr<bool> alive = _alive;
    auto load = _noteLoader(noteId);
    std::optional<ojson> note = co_await load;
    if (alive.expired())
        co_return;
    if (!note) {
        auto remove = removeNote(noteId);
        co_await remove;
        co_return;
    }
    const NoteDerivationInput input = NoteDerivationInput::fromNoteJson(noteId, *note, Clock::system().nowMs());
    deriveNoteInto(_index, input, *note);
    persistDebounced();
    emitEvent(DerivedIndexEvent::noteUpdated(noteId));
}

QCoro::Task<void> DerivedService::removeNote(QString noteId)
{
    std::weak_ptr<bool> alive = _alive;
    removeNoteFrom(_index, noteId);
    auto save = saveToPersistence();
    co_await save;
    if (alive.expired())
        co_return;
    emitEvent(DerivedIndexEvent::noteRemoved(noteId));
}

QCoro::Task<void> DerivedService::rebuildAll(Progress onProgress)
{
    if (!_listNoteIds || !_noteLoader)
        co_return;
    std::weak_ptr<bool> alive = _alive;
    _rebuilding = true;
    emitEvent(DerivedIndexEvent{DerivedIndexEventType::rebuildStarted, std::nullopt, std::nullopt, std::nullopt});
    int total = 0;
    try {
        auto listing = _listNoteIds();
        const QStringList ids = co_await listing;
        if (alive.expired())
            co_return;
        total = int(ids.size());
        std::vector<LoadedNote> notes;
        notes.reserve(size_t(total));
        NoteLoader loader = _noteLoader;
        for (int i = 0; i < total; ++i) {
            if (onProgress)
                onProgress(i + 1, total);
            Q_EMIT rebuildProgress(i + 1, total);
            auto load = loader(ids[i]);
            std::optional<ojson> note = co_await load;
            if (alive.expired())
                co_return;
            if (note)
                notes.push_back(LoadedNote{ids[i], std::move(*note)});
        }
        const qint64 now = Clock::system().nowMs();
        auto derive = runOnWorker([notes = std::move(notes), now] { return deriveAll(notes, now); });
        DerivedIndex rebuilt = co_await derive;
        if (alive.expired())
            co_return;
        _index = std::move(rebuilt);
        _needsRebuild = false;
        auto save = saveToPersistence();
        co_await save;
        if (alive.expired())
            co_return;
        emitEvent(DerivedIndexEvent::rebuildCompleted(total));
        qCInfo(lcLibrary) << "[DerivedService] Rebuild completed:" << total << "notes";
    } catch (const std::exception& e) {
        if (alive.expired())
            co_return;
        qCWarning(lcLibrary) << "[DerivedService] Rebuild error:" << e.what();
        emitEvent(DerivedIndexEvent::rebuildFailed(QString::fromUtf8(e.what())));
    }
    _rebuilding = false;
}

void DerivedService::cancelPendingTimers()
{
    for (int handle : std::as_const(_noteTimers))
        _timers->cancel(handle);
    _noteTimers.clear();
    if (_persistTimer) {
        _timers->cancel(*_persistTimer);
        _persistTimer.reset();
    }
}

void DerivedService::persistDebounced()
{
    if (_persistTimer)
        _timers->cancel(*_persistTimer);
    QPointer<DerivedService> self(this);
    _persistTimer = _timers->start(kPersistDebounceMs, [self] {
        if (!self)
            return;
        self->_persistTimer.reset();
        logFailureOf(self->saveToPersistence(), QStringLiteral("Save"));
    });
}

QCoro::Task<void> DerivedService::flush()
{
    if (_persistTimer) {
        _timers->cancel(*_persistTimer);
        _persistTimer.reset();
    }
    auto save = saveToPersistence();
    co_await save;
}

QCoro::Task<void> DerivedService::saveToPersistence()
{
    if (!_persistBlob)
        co_return;
    std::weak_ptr<bool> alive = _alive;
    try {
        const std::string utf8 = _index.toJson().dump();
        const size_t hash = std::hash<std::string>{}(utf8);
        if (hash == _lastPersistedHash) {
            qCDebug(lcLibrary) << "[DerivedService] persist skipped (content unchanged)";
            co_return;
        }
        auto write = _persistBlob(kBlobKey, QString::fromStdString(utf8));
        co_await write;
        if (alive.expired())
            co_return;
        _lastPersistedHash = hash;
        ++_writes;
    } catch (const std::exception& e) {
        if (alive.expired())
            co_return;
        // The hash stays as it was, so the next save writes again.
        qCWarning(lcLibrary) << "[DerivedService] Save error:" << e.what();
    }
}

std::vector<SearchResult> DerivedService::searchNotes(const QString& query, int limit) const
{
    return SearchIndexBuilder::search(_index.search, query, limit);
}

} // namespace zn
