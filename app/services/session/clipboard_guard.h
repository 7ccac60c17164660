#pragma once
#include <QString>

#include <functional>

namespace zn {

class TimerSource;

// The plain-text clipboard as the guard needs it; system() is the application's.
class ClipboardAccess {
public:
    virtual ~ClipboardAccess() = default;
    virtual QString text() const = 0;
    virtual void setText(const QString& text) = 0;
    // Whether this program still holds the clipboard's content (false where unknown).
    virtual bool ownsClipboard() const = 0;
    static ClipboardAccess& system();
};

// Empties the clipboard a set time after the program copied something, and when the
// main window goes away, but only while the clipboard still holds what we put there
// (we still own it, or its text hashes to ours): what the user copied elsewhere
// meanwhile is never destroyed. Keeps a hash of the copied text, never the text.
// UI thread only.
class ClipboardGuard {
public:
    struct Options {
        ClipboardAccess* clipboard = nullptr;          // null: the system clipboard
        TimerSource* timers = nullptr;                 // null: Qt timers
        std::function<qint64()> clearAfterSeconds;     // 0 or less: never on a timer
        std::function<bool()> clearOnExit;
    };
    explicit ClipboardGuard(Options options);
    ~ClipboardGuard();

    // Call right after the program put this text on the clipboard; restarts the delay.
    void copied(const QString& text);
    // The main window goes away.
    void clearOnExitIfNeeded();
    bool pending() const { return _timer != 0; }

private:
    void clearIfStillOurs();

    Options _options;
    QString _ourHash;
    int _timer = 0;
};

} // namespace zn
