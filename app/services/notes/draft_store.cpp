#include "services/notes/draft_store.h"

#include "services/notes/note_file_store.h"
#include "utils/atomic_file.h"
#include "utils/log_categories.h"

namespace zn {

DraftStore::DraftStore(Clock& clock, TimerSource& timers, qint64 debounceMs, qint64 minGapMs)
    : _clock(clock), _timers(timers), _debounceMs(debounceMs), _minGapMs(minGapMs)
{
}

DraftStore::~DraftStore()
{
    // A draft still waiting for its timer is written now: it is the user's safety copy.
    for (auto it = _paths.begin(); it != _paths.end(); ++it) {
        PathState& st = it.value();
        if (st.timer)
            _timers.cancel(st.timer);
        st.timer = 0;
        CompletionPtr done = std::exchange(st.done, nullptr);
        std::optional<QByteArray> bytes = std::exchange(st.pending, std::nullopt);
        if (bytes && st.lastWritten != bytes)
            writeOrFail(it.key(), *bytes, done);
        else if (done)
            done->complete();
    }
}

QCoro::Task<void> DraftStore::save(QString path, QByteArray bytes)
{
    PathState& st = _paths[path];
    st.pending = std::move(bytes);
    if (!st.done)
        st.done = std::make_shared<Completion>();
    CompletionPtr done = st.done;
    schedule(path, _debounceMs);
    co_await done->wait();
}

void DraftStore::cancel(const QString& path)
{
    auto it = _paths.find(path);
    if (it == _paths.end())
        return;
    if (it->timer)
        _timers.cancel(it->timer);
    it->timer = 0;
    it->pending.reset();
    if (it->done)
        std::exchange(it->done, nullptr)->complete();
    it->lastWritten.reset();
}

void DraftStore::schedule(const QString& path, qint64 delay)
{
    PathState& st = _paths[path];
    if (st.timer)
        _timers.cancel(st.timer);
    st.timer = _timers.start(delay, [this, path] { fire(path); });
}

void DraftStore::fire(const QString& path)
{
    PathState& st = _paths[path];
    st.timer = 0;
    const qint64 now = _clock.nowMs();
    if (st.lastWriteAt >= 0 && now - st.lastWriteAt < _minGapMs) {
        schedule(path, _minGapMs - (now - st.lastWriteAt));
        return;
    }
    CompletionPtr done = std::exchange(st.done, nullptr);
    std::optional<QByteArray> bytes = std::exchange(st.pending, std::nullopt);
    if (!bytes || st.lastWritten == bytes) {
        if (done)
            done->complete();
        return;
    }
    if (writeOrFail(path, *bytes, done)) {
        st.lastWritten = bytes;
        st.lastWriteAt = now;
    }
}

bool DraftStore::writeOrFail(const QString& path, const QByteArray& bytes, const CompletionPtr& done)
{
    const QString error = writeFileAtomically(path, bytes);
    if (!error.isEmpty()) {
        qCWarning(lcNotes) << "a draft could not be written:" << error;
        if (done)
            done->fail(std::make_exception_ptr(NoteStoreError("Could not write the draft: " + error.toStdString())));
        return false;
    }
    if (done)
        done->complete();
    return true;
}

} // namespace zn
