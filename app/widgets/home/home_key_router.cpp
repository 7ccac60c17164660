#include "widgets/home/home_key_router.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace zn {
namespace {

int combination(const QKeyEvent& key)
{
    return key.key() | static_cast<int>(key.modifiers() & ~Qt::KeypadModifier);
}

void callHook(const std::function<void()>& f)
{
    if (f)
        f();
}

} // namespace

HomeKeyRouter::HomeKeyRouter(QWidget* page, Hooks hooks)
    : QObject(page)
    , _page(page)
    , _hooks(std::move(hooks))
{
    qApp->installEventFilter(this);
}

HomeKeyRouter::~HomeKeyRouter() { qApp->removeEventFilter(this); }

HomeKeyRouter::Outcome HomeKeyRouter::act(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers mods = key.modifiers();
    const bool primary = mods & (Qt::ControlModifier | Qt::MetaModifier);
    const bool shift = mods & Qt::ShiftModifier;
    const int k = key.key();

    // The global handler.
    if (primary && shift && k == Qt::Key_B) {
        callHook(_hooks.toggleSidebar);
        return Outcome::consume;
    }
    if (primary && !shift && (k == Qt::Key_C || k == Qt::Key_X)) {
        callHook(_hooks.armClipboardClear);
        return Outcome::pass;
    }

    // The page's own keys (Control only; Meta plays no part here).
    const bool control = mods & Qt::ControlModifier;
    if (_hooks.multiTabWithTabs && _hooks.multiTabWithTabs() && control) {
        if ((k == Qt::Key_Tab && !shift) ) {
            callHook(_hooks.nextTab);
            return Outcome::consume;
        }
        if (k == Qt::Key_Backtab || (k == Qt::Key_Tab && shift)) {
            callHook(_hooks.previousTab);
            return Outcome::consume;
        }
        if (k == Qt::Key_W && !shift) {
            callHook(_hooks.closeTab);
            return Outcome::consume;
        }
    }
    if (k == Qt::Key_F11 || (control && shift && k == Qt::Key_F)) {
        callHook(_hooks.toggleFocusMode);
        return Outcome::consume;
    }
    return Outcome::pass;
}

bool HomeKeyRouter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != _page->window() || !_page->isVisible())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const int combo = combination(*key);
    // An ignored key event travels up to the parents; act once per event.
    if (event == _seenEvent && type == _seenType && combo == _seenCombination)
        return _seenResult;
    _seenEvent = event;
    _seenType = type;
    _seenCombination = combo;
    _seenResult = filterKey(*key);
    return _seenResult;
}

bool HomeKeyRouter::filterKey(QKeyEvent& key)
{
    const QEvent::Type type = key.type();
    callHook(_hooks.feedActivity);
    if (type == QEvent::KeyRelease) {
        _seenEvent = nullptr;
        _handledCombination = 0;
        return false;
    }
    if (key.isAutoRepeat() || (_hooks.isAutoLocked && _hooks.isAutoLocked()))
        return false;

    const int combo = combination(key);
    if (type == QEvent::ShortcutOverride) {
        // Qt may ask about the same press more than once before delivering it.
        if (_handledCombination != combo) {
            _handledCombination = combo;
            _handledConsumed = act(key) == Outcome::consume;
        }
        if (_handledConsumed)
            key.accept(); // keeps the shortcut layers from acting on it too
        return _handledConsumed;
    }
    // The press: already handled at its override stage, or handled now.
    if (_handledCombination == combo) {
        _handledCombination = 0;
        return _handledConsumed;
    }
    return act(key) == Outcome::consume;
}

} // namespace zn
