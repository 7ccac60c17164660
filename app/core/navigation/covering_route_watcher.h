#pragma once
#include <QObject>
#include <QSet>

namespace zn {

// What a route over the main view is. Only dialogs, bottom sheets and pages cover it;
// popup and dropdown menus never do.
enum class RouteKind { page, dialog, bottomSheet, popupMenu, dropdown, other };

// One entry of the main view's navigation: `id` identifies it (the dialog or page
// object), `isFirst` marks the navigation's root (the home screen itself).
struct NavRoute {
    const void* id = nullptr;
    RouteKind kind = RouteKind::other;
    bool isFirst = false;
};

// Tells the home screen whether anything covers it: a navigation observer fed with
// pushes, pops and replacements. covered() is true while the set of covering routes is
// not empty; count() is its size. A route removed without a pop is not noticed.
// UI thread only.
class CoveringRouteWatcher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    static CoveringRouteWatcher& instance();

    bool covered() const { return _covered; }
    int count() const { return _count; }

    void didPush(const NavRoute& route, const NavRoute* previous);
    void didPop(const NavRoute& route, const NavRoute* previous);
    void didReplace(const NavRoute* newRoute, const NavRoute* oldRoute);

    static bool isCoveringKind(RouteKind kind);

Q_SIGNALS:
    void coveredChanged(bool covered);
    void countChanged(int count);

private:
    void update();

    bool _covered = false;
    int _count = 0;
    QSet<const void*> _routes;
};

} // namespace zn
