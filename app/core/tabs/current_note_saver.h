#pragma once
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zn {

class Clock;
class NoteEntry;
class TimerSource;

// Commits the current note's vault entry (title, tags, flags) 800 ms after its last edit
// and on an 8 s autosave, skipping a commit when nothing changed since the last one. The
// document itself is the editor pane's to write; this covers the index record. Overlapping
// saves collapse into the running one. A failed or refused commit keeps the note dirty and
// says so through failed(); retry() forces the next attempt. UI thread only.
class CurrentNoteSaver : public QObject {
    Q_OBJECT
public:
    // Hands the entry to the vault; the saved entry, or nothing when the vault refused it.
    using Commit = std::function<QCoro::Task<std::optional<NoteEntry>>(NoteEntry)>;
    static constexpr qint64 kDebounceMs = 800;
    static constexpr qint64 kAutosaveMs = 8000;

    CurrentNoteSaver(Commit commit, Clock* clock = nullptr, TimerSource* timers = nullptr, QObject* parent = nullptr);
    ~CurrentNoteSaver() override;

    // Another note became current: clean, with its present state as the saved one.
    void setCurrent(std::shared_ptr<NoteEntry> note);
    std::shared_ptr<NoteEntry> current() const { return _note; }
    void markDirty();
    // Answers true when the vault stored the entry.
    QCoro::Task<bool> save(bool force = false);
    void startAutosave();
    void stop();

    bool isDirty() const { return _dirty; }
    bool saveInFlight() const { return _inFlight; }
    bool debouncePending() const { return _debounce != 0; }
    // What a commit compares: title, tags and every stored metadata field.
    static QString snapshotOf(const NoteEntry& note);

Q_SIGNALS:
    void saving();
    void idle();
    void failed(const QString& message);

public Q_SLOTS:
    void retry();

private:
    void cancelDebounce();
    void armAutosave();

    Commit _commit;
    Clock* _clock;
    TimerSource* _timers;
    std::shared_ptr<NoteEntry> _note;
    QString _lastSaved;
    bool _dirty = false;
    bool _inFlight = false;
    int _debounce = 0;
    int _autosave = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace zn
