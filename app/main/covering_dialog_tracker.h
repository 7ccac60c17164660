#pragma once
#include "core/navigation/covering_route_watcher.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace zn {

// Feeds a CoveringRouteWatcher from the widget world: a dialog shown over `root` (its
// parent window is root, or it is application-modal) is pushed, and popped when it hides
// or is destroyed. Popup and dropdown menus are reported as such and never cover.
// Watches the whole application through an event filter; UI thread only.
class CoveringDialogTracker : public QObject {
    Q_OBJECT
public:
    CoveringDialogTracker(QWidget* root, CoveringRouteWatcher& watcher, QObject* parent = nullptr);
    ~CoveringDialogTracker() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RouteKind kindOf(const QWidget* window) const;
    void pop(const QObject* window);

    QPointer<QWidget> _root;
    CoveringRouteWatcher& _watcher;
    QSet<const QObject*> _shown;
};

} // namespace zn
