#pragma once
#include "widgets/wait_until.h"
#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QWidget>

#include <functional>

// Qt's own entry for a key press from the platform: the shortcut-override event, then the
// shortcut map. True when a shortcut took the key.
bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                  const QString& text, bool autorep, ushort count);

namespace zn::test {

// Presses and releases a key on `target` the way the platform delivers it: shortcuts first,
// then the focused widget.
inline void pressKey(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
{
    if (!qt_sendShortcutOverrideEvent(target, 0, key, mods, text, false, 1)) {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(target, &press);
    }
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(target, &release);
}

inline void typeText(QWidget* target, const QString& text)
{
    for (QChar c : text)
        pressKey(target, c.toUpper().unicode(), Qt::NoModifier, QString(c));
}

inline void settle(int ms = 30)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Shows `window` and makes it the active window, as shortcuts need.
inline void showActive(QWidget* window)
{
    window->show();
    QApplication::setActiveWindow(window);
    window->activateWindow();
    waitUntil([window] { return window->isActiveWindow(); }, 1000);
}

} // namespace zn::test
