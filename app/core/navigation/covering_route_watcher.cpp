#include "core/navigation/covering_route_watcher.h"

namespace zn {

CoveringRouteWatcher& CoveringRouteWatcher::instance()
{
    static CoveringRouteWatcher watcher;
    return watcher;
}

bool CoveringRouteWatcher::isCoveringKind(RouteKind kind)
{
    return kind == RouteKind::page || kind == RouteKind::dialog || kind == RouteKind::bottomSheet;
}

void CoveringRouteWatcher::didPush(const NavRoute& route, const NavRoute* previous)
{
    if (previous && !route.isFirst && isCoveringKind(route.kind))
        _routes.insert(route.id);
    update();
}

void CoveringRouteWatcher::didPop(const NavRoute& route, const NavRoute*)
{
    _routes.remove(route.id);
    update();
}

void CoveringRouteWatcher::didReplace(const NavRoute* newRoute, const NavRoute* oldRoute)
{
    if (oldRoute)
        _routes.remove(oldRoute->id);
    if (newRoute && !newRoute->isFirst && isCoveringKind(newRoute->kind))
        _routes.insert(newRoute->id);
    update();
}

void CoveringRouteWatcher::update()
{
    const int count = int(_routes.size());
    const bool covered = count > 0;
    if (count != _count) {
        _count = count;
        Q_EMIT countChanged(count);
    }
    if (covered != _covered) {
        _covered = covered;
        Q_EMIT coveredChanged(covered);
    }
}

} // namespace zn
