#include "main/vault_activity_feed.h"

#include "services/session/auto_lock_activity.h"

#include <QCoreApplication>
#include <QEvent>

namespace zn {

VaultActivityFeed::VaultActivityFeed(AutoLockActivity* activity, QObject* parent)
    : QObject(parent)
    , _activity(activity)
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

VaultActivityFeed::~VaultActivityFeed()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool VaultActivityFeed::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletPress:
    case QEvent::HoverMove:
    case QEvent::NativeGesture:
        _activity->feed();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zn
