#include "core/save_manager/save_manager.h"

#include "utils/atomic_file.h"
#include "utils/clock.h"
#include "utils/completion.h"
#include "utils/log_categories.h"
#include "utils/sha256.h"
#include "utils/worker.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <exception>

namespace zn {

SaveManager::SaveManager(Options options, QObject* parent)
    : QObject(parent)
    , _options(std::move(options))
    , _clock(_options.clock ? _options.clock : &Clock::system())
    , _timers(_options.timers ? _options.timers : &TimerSource::qt())
{
}

SaveManager::~SaveManager()
{
    *_alive = false;
    dispose();
}

qint64 SaveManager::nowMs() const { return _clock->nowMs(); }

QString SaveManager::hash(const QString& text) { return sha256HexOfText(text); }

QString SaveManager::writeAtomic(const QString& path, const QByteArray& bytes, qint64 nowMs)
{
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot create folder");
    // Siblings a crash left behind; a failure here never fails the write.
    const QString prefix = target.fileName() + QStringLiteral(".__tmp__");
    const QDir dir(folder);
    for (const QFileInfo& f : dir.entryInfoList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (f.isSymLink())
            continue;
        if (nowMs - f.lastModified().toMSecsSinceEpoch() > kStaleTempMs)
            QFile::remove(f.filePath());
    }
    AtomicWriteOptions options;
    options.tmpPath = path + QStringLiteral(".__tmp__") + QString::number(nowMs * 1000 + QDateTime::currentMSecsSinceEpoch() % 1000);
    return writeFileAtomically(path, bytes, options);
}

QCoro::Task<QString> SaveManager::write(QString path, QByteArray bytes)
{
    if (_options.writer)
        co_return _options.writer(path, bytes);
    const qint64 now = nowMs();
    auto work = runOnWorker([path, bytes, now] { return writeAtomic(path, bytes, now); });
    QString error = co_await work;
    co_return error;
}

QCoro::Task<void> SaveManager::sleep(qint64 ms)
{
    auto done = std::make_shared<Completion>();
    _timers->start(std::max<qint64>(0, ms), [done] { done->complete(); });
    co_await done->wait();
}

void SaveManager::answer(std::vector<std::shared_ptr<Waiter>> waiters, bool result, const QString& error)
{
    for (const auto& w : waiters) {
        w->result = result;
        w->error = error;
        w->done->complete();
    }
}

QCoro::Task<bool> SaveManager::save(QString path, QString content, bool force)
{
    if (!_pending.contains(path))
        _order.append(path);
    Pending& p = _pending[path];
    p.content = std::move(content);
    p.force = p.force || force;
    auto waiter = std::make_shared<Waiter>();
    waiter->done = std::make_shared<Completion>();
    p.waiters.push_back(waiter);
    if (p.debounce)
        _timers->cancel(p.debounce);
    const std::shared_ptr<bool> alive = _alive;
    p.debounce = _timers->start(_options.debounceMs, [this, alive, path] {
        if (!*alive)
            return;
        if (auto it = _pending.find(path); it != _pending.end())
            it->debounce = 0;
        enqueue(path);
    });
    co_await waiter->done->wait();
    if (!waiter->error.isEmpty())
        throw SaveError(waiter->error.toStdString());
    co_return waiter->result;
}

QCoro::Task<bool> SaveManager::saveNow(QString path, QString content)
{
    auto request = save(path, content, /*force=*/true);
    auto flush = flushAll();
    const QStringList failed = co_await flush;
    Q_UNUSED(failed);
    const bool result = co_await request;
    co_return result;
}

void SaveManager::enqueue(const QString& path)
{
    auto it = _pending.find(path);
    if (it == _pending.end() || it->queued)
        return;
    if (it->retry) {
        _timers->cancel(it->retry);
        it->retry = 0;
    }
    it->queued = true;
    _queue.push_back(path);
    if (!_pumping)
        pump();
}

QCoro::Task<void> SaveManager::pump()
{
    const std::shared_ptr<bool> alive = _alive;
    _pumping = true;
    while (*alive && !_queue.empty()) {
        const QString path = _queue.front();
        _queue.pop_front();
        auto it = _pending.find(path);
        if (it == _pending.end())
            continue;
        QString content = it->content.value_or(QString());
        const bool force = it->force;
        it->queued = false;
        QString digest = hash(content);
        if (!force && _lastHash.value(path) == digest && _lastHash.contains(path)) {
            answer(std::exchange(it->waiters, {}), false, {});
            it->force = false;
            continue;
        }
        if (!force && _lastWrite.contains(path)) {
            const qint64 since = nowMs() - _lastWrite.value(path);
            if (since < _options.minGapMs) {
                auto wait = sleep(_options.minGapMs - since);
                co_await wait;
                if (!*alive)
                    co_return;
                it = _pending.find(path);
                if (it == _pending.end())
                    continue;
                // Newer content that arrived meanwhile goes in this write.
                content = it->content.value_or(QString());
                digest = hash(content);
            }
        }
        auto written = write(path, content.toUtf8());
        const QString error = co_await written;
        if (!*alive)
            co_return;
        it = _pending.find(path);
        if (error.isEmpty()) {
            _lastWrite.insert(path, nowMs());
            _lastHash.insert(path, digest);
            _failures.remove(path);
            if (_options.afterWrite) {
                const auto hook = _options.afterWrite;
                _timers->start(0, [hook, path, content] {
                    try {
                        hook(path, content);
                    } catch (const std::exception& e) {
                        qCWarning(lcNotes) << "afterWrite failed:" << e.what();
                    }
                });
            }
            if (it != _pending.end())
                answer(std::exchange(it->waiters, {}), true, {});
        } else {
            const int failures = _failures.value(path) + 1;
            _failures.insert(path, failures);
            qCWarning(lcNotes) << "write failed" << failures << "time(s):" << error;
            if (it != _pending.end())
                answer(std::exchange(it->waiters, {}), false, error);
            if (failures >= _options.failuresBeforeSignal)
                Q_EMIT writeFailed(path, error, failures);
        }
        if (it == _pending.end())
            continue;
        if (error.isEmpty() && (!it->content || hash(*it->content) == _lastHash.value(path))) {
            _pending.erase(it);
            _order.removeOne(path);
            continue;
        }
        if (error.isEmpty()) {
            enqueue(path); // newer content arrived during the write
            continue;
        }
        // A failing path waits, doubling each time, instead of spinning on a full disk.
        const int failures = _failures.value(path);
        const qint64 delay = std::min(_options.retryMaxMs, _options.retryBaseMs << std::min(failures - 1, 20));
        it->retry = _timers->start(delay, [this, alive, path] {
            if (!*alive)
                return;
            if (auto p = _pending.find(path); p != _pending.end())
                p->retry = 0;
            enqueue(path);
        });
    }
    if (*alive)
        _pumping = false;
}

QCoro::Task<QStringList> SaveManager::flushAll(qint64 deadlineMs)
{
    const std::shared_ptr<bool> alive = _alive;
    const qint64 deadline = nowMs() + deadlineMs;
    for (const QString& path : QStringList(_order)) {
        auto it = _pending.find(path);
        if (it == _pending.end())
            continue;
        if (it->debounce) {
            _timers->cancel(it->debounce);
            it->debounce = 0;
        }
        it->force = true;
        enqueue(path);
    }
    while (*alive && !isIdle() && nowMs() < deadline) {
        auto tick = sleep(12);
        co_await tick;
    }
    if (!*alive)
        co_return {};
    co_return QStringList(_order);
}

void SaveManager::dispose()
{
    QHash<QString, Pending> dropped;
    dropped.swap(_pending);
    for (auto it = dropped.begin(); it != dropped.end(); ++it) {
        if (it->debounce)
            _timers->cancel(it->debounce);
        if (it->retry)
            _timers->cancel(it->retry);
        // A request must not wait forever nor believe its text was written.
        answer(std::exchange(it->waiters, {}), false, QStringLiteral("discarded before it was written"));
    }
    _order.clear();
    _queue.clear();
}

} // namespace zn
