#include "main/covering_dialog_tracker.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QWidget>

namespace zn {

CoveringDialogTracker::CoveringDialogTracker(QWidget* root, CoveringRouteWatcher& watcher, QObject* parent)
    : QObject(parent)
    , _root(root)
    , _watcher(watcher)
{
    qApp->installEventFilter(this);
}

CoveringDialogTracker::~CoveringDialogTracker()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

RouteKind CoveringDialogTracker::kindOf(const QWidget* window) const
{
    const Qt::WindowType type = window->windowType();
    if (type == Qt::Popup)
        return qobject_cast<const QComboBox*>(window->parentWidget()) ? RouteKind::dropdown : RouteKind::popupMenu;
    if (type != Qt::Dialog && type != Qt::Sheet)
        return RouteKind::other;
    const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (owner == _root || window->windowModality() == Qt::ApplicationModal)
        return RouteKind::dialog;
    return RouteKind::other; // a dialog of another window covers that window only
}

bool CoveringDialogTracker::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::Hide) || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!widget->isWindow() || widget == _root)
        return false;

    if (type == QEvent::Show && !_shown.contains(widget)) {
        const RouteKind kind = kindOf(widget);
        if (kind == RouteKind::other)
            return false;
        _shown.insert(widget);
        connect(widget, &QObject::destroyed, this, [this](QObject* gone) { pop(gone); });
        const NavRoute home{_root.data(), RouteKind::page, true};
        _watcher.didPush(NavRoute{widget, kind, false}, &home);
    } else if (type == QEvent::Hide) {
        pop(widget);
    }
    return false;
}

void CoveringDialogTracker::pop(const QObject* window)
{
    if (!_shown.remove(window))
        return;
    const NavRoute home{_root.data(), RouteKind::page, true};
    _watcher.didPop(NavRoute{window, RouteKind::dialog, false}, &home);
}

} // namespace zn
