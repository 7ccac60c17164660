#include "core/windows/window_message_bus.h"

#include <QMetaObject>

namespace zn {

WindowMessageBus& WindowMessageBus::instance()
{
    static WindowMessageBus bus;
    return bus;
}

void WindowMessageBus::broadcast(WindowMessage message)
{
    // Delivered after the sender's current work, like a message read back from a shared file.
    QMetaObject::invokeMethod(this, [this, message] { Q_EMIT this->message(message); }, Qt::QueuedConnection);
}

} // namespace zn
