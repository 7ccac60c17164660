#include "main/window_layout.h"

#include "config/app_settings.h"
#include "utils/clock.h"
#include "utils/log_categories.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace zn {

std::optional<QRect> fittedWindowRect(const AppSettings& s, QSizeF area)
{
    if (!s.rememberWindowLayout || !s.mainWindowWidth || !s.mainWindowHeight)
        return std::nullopt;
    double w = *s.mainWindowWidth;
    double h = *s.mainWindowHeight;
    double x = s.mainWindowX.value_or(0);
    double y = s.mainWindowY.value_or(0);
    if (w < 300 || h < 300 || area.width() <= 0 || area.height() <= 0)
        return std::nullopt;
    const double sw = area.width();
    const double sh = area.height();
    w = std::clamp(w, 300.0, std::max(300.0, 0.95 * sw));
    h = std::clamp(h, 300.0, std::max(300.0, 0.95 * sh));
    if (x + w < 100 || x > sw - 100 || y < -20 || y > sh - 100) {
        x = (sw - w) / 2;
        y = (sh - h) / 2;
    }
    if (y < 0)
        y = 0;
    if (y + h > sh - 40)
        y = std::clamp(sh - h - 40, 0.0, sh);
    return QRect(qRound(x), qRound(y), qRound(w), qRound(h));
}

WindowLayoutKeeper::WindowLayoutKeeper(QWidget* window, std::function<AppSettings()> settings, Edit edit, QObject* parent)
    : QObject(parent)
    , _window(window)
    , _settings(std::move(settings))
    , _edit(std::move(edit))
{
    _window->installEventFilter(this);
}

WindowLayoutKeeper::~WindowLayoutKeeper()
{
    *_alive = false;
    // A pending save would otherwise outlive the window in the shared timer source.
    if (_timer)
        TimerSource::qt().cancel(_timer);
}

void WindowLayoutKeeper::restore()
{
    if (_restored)
        return;
    _restored = true;
    const AppSettings s = _settings();
    if (!s.rememberWindowLayout)
        return;
    QScreen* screen = _window->screen() ? _window->screen() : QGuiApplication::primaryScreen();
    const QRect areaRect = screen ? screen->availableGeometry() : QRect();
    if (const std::optional<QRect> rect = fittedWindowRect(s, QSizeF(areaRect.size()))) {
        _window->resize(rect->size());
        _window->move(areaRect.topLeft() + rect->topLeft());
    }
    if (s.mainWindowMaximized.value_or(false))
        _window->setWindowState(_window->windowState() | Qt::WindowMaximized);
}

bool WindowLayoutKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _window && _restored &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::WindowStateChange)) {
        TimerSource& timers = TimerSource::qt();
        if (_timer)
            timers.cancel(_timer);
        const std::shared_ptr<bool> alive = _alive;
        _timer = timers.start(kSaveDelayMs, [this, alive] {
            if (!*alive)
                return;
            _timer = 0;
            save();
        });
    }
    return QObject::eventFilter(watched, event);
}

void WindowLayoutKeeper::save()
{
    if (!_settings().rememberWindowLayout || !_edit)
        return;
    if (_window->isMaximized()) {
        // The size to come back to stays the one from before maximising.
        _edit([](AppSettings& s) { s.mainWindowMaximized = true; });
        return;
    }
    QScreen* screen = _window->screen();
    const QPoint origin = screen ? screen->availableGeometry().topLeft() : QPoint();
    const QRect frame(_window->pos() - origin, _window->size());
    _edit([frame](AppSettings& s) {
        s.mainWindowX = frame.x();
        s.mainWindowY = frame.y();
        s.mainWindowWidth = frame.width();
        s.mainWindowHeight = frame.height();
        s.mainWindowMaximized = false;
    });
}

} // namespace zn
