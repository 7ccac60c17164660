#include "utils/caps_lock_detector.h"

#include <QKeyEvent>

namespace zn {

bool CapsLockTracker::handleKeyEvent(const QKeyEvent& event)
{
    if (event.type() != QEvent::KeyPress)
        return false;
    const QString text = event.text();
    if (text.size() == 1 && text.at(0).toLower() != text.at(0).toUpper()) {
        const bool upper = text.at(0) == text.at(0).toUpper();
        const bool shift = event.modifiers().testFlag(Qt::ShiftModifier);
        const bool on = upper != shift;
        // isOn is only ever set together with isKnown, so an unchanged isOn means an
        // unchanged warning.
        isKnown = true;
        if (on == isOn)
            return false;
        isOn = on;
        return true;
    }
    if (event.key() == Qt::Key_CapsLock && !event.isAutoRepeat()) {
        isOn = !isOn;
        isKnown = true;
        return true;
    }
    return false;
}

} // namespace zn
