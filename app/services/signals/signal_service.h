#pragma once
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace zn {

class TimerSource;

// Kinds of status signal; the smaller the priority number, the stronger the signal.
enum class SignalType { error, auth, warning, refactoring, saving, saved, info, idle };
int signalPriority(SignalType type);
// How long a state stays before it returns to idle; nothing: until replaced.
std::optional<qint64> signalResetDelayMs(SignalType type);
QString signalTypeName(SignalType type); // "SignalType.saving"

// One state of the status channel. serial tells two states of the same content apart.
struct SignalState {
    SignalType type = SignalType::idle;
    std::optional<QString> message;
    std::function<void()> onAction;
    quint64 serial = 0;

    // "SignalState(type: SignalType.saved, msg: Saved, data: null)"
    QString toString() const;
};

// The main window's small status channel: anything can announce that something is saving,
// was saved, needs attention or failed. A new signal replaces the current one only when it
// is at least as strong (or a saved/info replaces a weak state), so a failure is not
// hidden by routine messages; every state but refactoring returns to idle after its time.
// Listeners get stateChanged after emit() has returned (queued), never a replay.
// UI thread only; the timer source is injected so tests step time.
class SignalService : public QObject {
    Q_OBJECT
public:
    explicit SignalService(TimerSource* timers = nullptr);
    static SignalService& instance();

    void emitSignal(SignalType type, std::optional<QString> message = std::nullopt,
                    std::function<void()> onAction = {});
    const SignalState& current() const { return _current; }

Q_SIGNALS:
    void stateChanged(const zn::SignalState& state);

private:
    TimerSource* _timers;
    SignalState _current;
    quint64 _serial = 0;
};

} // namespace zn

Q_DECLARE_METATYPE(zn::SignalState)
