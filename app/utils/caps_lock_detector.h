#pragma once

class QKeyEvent;

namespace zn {

// Guesses whether Caps Lock is on from the keys the user types, since the platform
// offers no portable query. A letter typed with or without Shift settles the state;
// the Caps Lock key itself flips it. Until one of these arrives the state is unknown,
// and a warning should show only when the state is both known and on.
class CapsLockTracker {
public:
    bool isOn = false;
    bool isKnown = false;

    // Feeds one key event (presses and auto-repeats count, releases do not). Returns
    // whether the visible state (isOn while known) changed.
    bool handleKeyEvent(const QKeyEvent& event);

    bool warningVisible() const { return isOn && isKnown; }
};

} // namespace zn
