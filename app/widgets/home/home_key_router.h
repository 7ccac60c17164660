#pragma once
#include <QEvent>
#include <QObject>

#include <functional>

class QKeyEvent;
class QWidget;

namespace zn {

// The window-wide keyboard of the home page, ahead of every shortcut:
//  - the global handler sees every key event of the window first: it feeds the auto-lock
//    activity clock, toggles the sidebar on Primary+Shift+B (consumed, so it toggles once)
//    and arms the clipboard-clearing timer on Primary+C / Primary+X (not consumed);
//  - the page's own keys: in multi-tab mode with tabs open Ctrl+Tab, Ctrl+Shift+Tab and
//    Ctrl+W; F11 and Ctrl+Shift+F toggle focus mode. Consumed.
// Primary is Control or Meta. While the vault is auto-locked nothing is handled, but every
// event still counts as activity. Keys are acted on at the first of their shortcut-override
// and press events, so a command shortcut with the same keys never fires as well.
class HomeKeyRouter : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> feedActivity;
        std::function<bool()> isAutoLocked;
        std::function<void()> toggleSidebar;
        std::function<void()> armClipboardClear;
        std::function<bool()> multiTabWithTabs; // multi-tab mode on and a tab open
        std::function<void()> nextTab;
        std::function<void()> previousTab;
        std::function<void()> closeTab;
        std::function<void()> toggleFocusMode;
    };

    // Watches key events of `page`'s window (installed on the application).
    HomeKeyRouter(QWidget* page, Hooks hooks);
    ~HomeKeyRouter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Outcome { pass, consume };
    // Acts on a key press; pass when nothing claims it.
    Outcome act(const QKeyEvent& key);
    bool filterKey(QKeyEvent& key);

    QWidget* _page;
    Hooks _hooks;
    // The key (with modifiers) already handled at its shortcut-override stage.
    int _handledCombination = 0;
    bool _handledConsumed = false;
    // The event last filtered, while it travels up the parents.
    const QEvent* _seenEvent = nullptr;
    QEvent::Type _seenType = QEvent::None;
    int _seenCombination = 0;
    bool _seenResult = false;
};

} // namespace zn
