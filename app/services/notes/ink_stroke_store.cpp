#include "services/notes/ink_stroke_store.h"

#include "services/vault/encrypted_repo.h"
#include "utils/clock.h"
#include "utils/completion.h"
#include "utils/log_categories.h"

#include <QUuid>

#include <utility>

namespace zn {
namespace {

QCoro::Task<QByteArray> inkReadBlob(EncryptedRepo* repo, QString noteId, QString blobId, std::optional<QString> np)
{
    auto read = repo->readAttachment(noteId, blobId, std::move(np));
    QByteArray bytes = co_await read;
    if (bytes.isEmpty())
        throw std::runtime_error(
            QStringLiteral("readAttachment returned no bytes for %1/%2").arg(noteId, blobId).toStdString());
    co_return bytes;
}

QCoro::Task<void> inkWriteBlob(EncryptedRepo* repo, QByteArray data, QString noteId, QString blobId)
{
    auto save = repo->saveAttachment(std::move(data), std::move(noteId), std::move(blobId));
    co_await save;
}

} // namespace

InkStrokeStore::InkStrokeStore(Hooks hooks) : _hooks(std::move(hooks))
{
    if (!_hooks.clock)
        _hooks.clock = &Clock::system();
    if (!_hooks.timers)
        _hooks.timers = &TimerSource::qt();
    if (!_hooks.newBlobId)
        _hooks.newBlobId = []() -> QString { return QStringLiteral("res_ink_") + QUuid::createUuid().toString(QUuid::WithoutBraces); };
}

InkStrokeStore::~InkStrokeStore()
{
    *_alive = false;
    for (auto& [key, pending] : _pending)
        if (pending.timer)
            _hooks.timers->cancel(*pending.timer);
}

InkStrokeStore::Hooks InkStrokeStore::repositoryHooks(std::function<EncryptedRepo*()> repoOf)
{
    auto repo = [repoOf]() -> EncryptedRepo& {
        EncryptedRepo* r = repoOf ? repoOf() : nullptr;
        return r ? *r : EncryptedRepo::to();
    };
    Hooks h;
    h.read = [repo](QString noteId, QString blobId, std::optional<QString> np) {
        return inkReadBlob(&repo(), std::move(noteId), std::move(blobId), std::move(np));
    };
    h.write = [repo](QByteArray data, QString noteId, QString blobId) {
        return inkWriteBlob(&repo(), std::move(data), std::move(noteId), std::move(blobId));
    };
    h.hasNotePassword = [repo](QString noteId) { return repo().hasNotePassword(std::move(noteId)); };
    return h;
}

bool InkStrokeStore::isInkIoAvailable()
{
    return EncryptedRepo::hasGlobal();
}

QString InkStrokeStore::schedule(const QString& noteId, std::optional<QString> blobId,
                                 QList<nlohmann::ordered_json> strokes, QList<nlohmann::ordered_json> extraEntities)
{
    const QString id = blobId && !blobId->isEmpty() ? *blobId : _hooks.newBlobId();
    const QString key = keyFor(noteId, id);
    const qint64 now = _hooks.clock->nowMs();
    auto it = _pending.find(key);
    if (it == _pending.end()) {
        Pending p{noteId, id, InkBlobContent{std::move(strokes), std::move(extraEntities)}, now, std::nullopt};
        _pending.emplace(key, std::move(p));
        _pendingOrder.append(key);
        arm(key);
        return id;
    }
    Pending& p = it->second;
    const int count = int(strokes.size());
    p.content = InkBlobContent{std::move(strokes), std::move(extraEntities)};
    if (now - p.firstScheduledMs >= kMaxPendingAgeMs || count >= kForceWriteStrokes) {
        // Started, not awaited: a failure here has nobody to go to but the log.
        [](QCoro::Task<void> write) -> QCoro::Task<void> {
            try {
                co_await write;
            } catch (const std::exception& e) {
                qCWarning(lcNotes) << "handwriting write failed:" << e.what();
            }
        }(writeKey(key));
    } else {
        arm(key);
    }
    return id;
}

void InkStrokeStore::arm(const QString& key)
{
    Pending& p = _pending.at(key);
    if (p.timer)
        _hooks.timers->cancel(*p.timer);
    const std::shared_ptr<bool> alive = _alive;
    p.timer = _hooks.timers->start(kDebounceMs, [this, alive, key] {
        if (!*alive)
            return;
        [](QCoro::Task<void> write) -> QCoro::Task<void> {
            try {
                co_await write;
            } catch (const std::exception& e) {
                qCWarning(lcNotes) << "handwriting write failed:" << e.what();
            }
        }(writeKey(key));
    });
}

QCoro::Task<void> InkStrokeStore::writeKey(QString key)
{
    auto it = _pending.find(key);
    if (it == _pending.end())
        co_return;
    Pending p = std::move(it->second);
    _pending.erase(it);
    _pendingOrder.removeAll(key);
    if (p.timer)
        _hooks.timers->cancel(*p.timer);
    // Chained behind an earlier write of the same blob, so the newest content lands last.
    std::shared_ptr<Written> previous;
    if (auto prev = _inflight.find(key); prev != _inflight.end())
        previous = prev->second;
    auto written = std::make_shared<Written>(Written{p.content, std::make_shared<Completion>()});
    _inflight[key] = written;
    const std::shared_ptr<bool> alive = _alive;
    Hooks hooks = _hooks;
    std::exception_ptr error;
    try {
        if (previous) {
            try {
                co_await previous->done->wait();
            } catch (const std::exception& e) {
                qCDebug(lcNotes) << "an earlier handwriting write failed:" << e.what();
            }
        }
        if (!hooks.encode)
            throw std::runtime_error("no ink codec");
        auto write = hooks.write(hooks.encode(p.content), p.noteId, p.blobId);
        co_await write;
    } catch (...) {
        error = std::current_exception();
    }
    if (*alive) {
        auto now = _inflight.find(key);
        if (now != _inflight.end() && now->second == written)
            _inflight.erase(now);
    }
    if (error) {
        written->done->fail(error);
        std::rethrow_exception(error);
    }
    written->done->complete();
}

QCoro::Task<void> InkStrokeStore::flush(QString noteId, QString blobId)
{
    auto write = writeKey(keyFor(noteId, blobId));
    co_await write;
}

QCoro::Task<void> InkStrokeStore::flushAll()
{
    const QList<QString> keys = _pendingOrder;
    for (const QString& key : keys) {
        auto write = writeKey(key);
        co_await write;
    }
}

QCoro::Task<InkLoadResult> InkStrokeStore::load(QString noteId, QString blobId)
{
    Hooks hooks = _hooks;
    try {
        std::optional<QString> np;
        auto ask = hooks.hasNotePassword(noteId);
        if (co_await ask) {
            np = hooks.notePassword ? hooks.notePassword(noteId) : std::nullopt;
            if (!np)
                co_return InkLoadLocked{};
        }
        const QString key = keyFor(noteId, blobId);
        if (auto p = _pending.find(key); p != _pending.end())
            co_return InkLoadLoaded{p->second.content};
        if (auto w = _inflight.find(key); w != _inflight.end())
            co_return InkLoadLoaded{w->second->content};
        if (!hooks.decode)
            throw std::runtime_error("no ink codec");
        auto read = hooks.read(noteId, blobId, np);
        const QByteArray bytes = co_await read;
        co_return InkLoadLoaded{hooks.decode(bytes)};
    } catch (const std::exception& e) {
        co_return InkLoadError{QString::fromUtf8(e.what())};
    }
}

} // namespace zn
