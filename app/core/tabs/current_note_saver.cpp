#include "core/tabs/current_note_saver.h"

#include "l10n/s.h"
#include "models/note_entry.h"
#include "utils/clock.h"
#include "utils/log_categories.h"
#include "utils/sha256.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace zn {

CurrentNoteSaver::CurrentNoteSaver(Commit commit, Clock* clock, TimerSource* timers, QObject* parent)
    : QObject(parent)
    , _commit(std::move(commit))
    , _clock(clock ? clock : &Clock::system())
    , _timers(timers ? timers : &TimerSource::qt())
{
}

CurrentNoteSaver::~CurrentNoteSaver()
{
    *_alive = false;
    stop();
}

QString CurrentNoteSaver::snapshotOf(const NoteEntry& note)
{
    // The update time is left out: stamping it is the commit's doing, not an edit.
    const std::string meta = note.meta.toJson(0).dump();
    return sha256HexOfText(note.title() + QChar(0) + note.tags().join(QChar(1)) + QChar(0) + QString::fromStdString(meta));
}

void CurrentNoteSaver::setCurrent(std::shared_ptr<NoteEntry> note)
{
    cancelDebounce();
    _note = std::move(note);
    _dirty = false;
    _lastSaved = _note ? snapshotOf(*_note) : QString();
}

void CurrentNoteSaver::markDirty()
{
    if (!_note)
        return;
    _dirty = true;
    cancelDebounce();
    const std::shared_ptr<bool> alive = _alive;
    _debounce = _timers->start(kDebounceMs, [this, alive] {
        if (!*alive)
            return;
        _debounce = 0;
        save();
    });
}

QCoro::Task<bool> CurrentNoteSaver::save(bool force)
{
    const std::shared_ptr<bool> alive = _alive;
    const std::shared_ptr<NoteEntry> note = _note;
    if (!note)
        co_return false;
    const QString snapshot = snapshotOf(*note);
    if (!force && snapshot == _lastSaved) {
        _dirty = false;
        co_return false;
    }
    if (_inFlight)
        co_return false;
    _inFlight = true;
    Q_EMIT saving();
    std::optional<NoteEntry> saved;
    QString error;
    try {
        auto commit = _commit(*note);
        saved = co_await commit;
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (!*alive)
        co_return false;
    _inFlight = false;
    if (!error.isEmpty() || !saved) {
        // A refusal is as much a failure as an error: the note is not in the vault as shown.
        qCWarning(lcNotes) << "note commit failed:" << (error.isEmpty() ? QStringLiteral("refused") : error);
        Q_EMIT failed(S::tr(QStringLiteral("Save failed (tap to retry)"), QStringLiteral("保存失败 (点击重试)")));
        co_return false;
    }
    if (note == _note) {
        _lastSaved = snapshot;
        if (snapshotOf(*note) == snapshot) {
            _dirty = false;
            note->dirty = false;
        }
    }
    note->setUpdated(saved->updated());
    Q_EMIT idle();
    co_return true;
}

void CurrentNoteSaver::retry() { save(/*force=*/true); }

void CurrentNoteSaver::startAutosave() { armAutosave(); }

void CurrentNoteSaver::armAutosave()
{
    if (_autosave)
        _timers->cancel(_autosave);
    const std::shared_ptr<bool> alive = _alive;
    _autosave = _timers->start(kAutosaveMs, [this, alive] {
        if (!*alive)
            return;
        _autosave = 0;
        if (_dirty)
            save();
        armAutosave();
    });
}

void CurrentNoteSaver::stop()
{
    cancelDebounce();
    if (_autosave) {
        _timers->cancel(_autosave);
        _autosave = 0;
    }
}

void CurrentNoteSaver::cancelDebounce()
{
    if (_debounce) {
        _timers->cancel(_debounce);
        _debounce = 0;
    }
}

} // namespace zn
