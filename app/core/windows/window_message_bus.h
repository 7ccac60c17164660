#pragma once
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace zn {

// One notification between the windows of the program (window 0 is the main window).
struct WindowMessage {
    QString type;
    QVariantMap data;
    qint64 timestamp = QDateTime::currentMSecsSinceEpoch();
    qint64 fromWindowId = 0;
};

// One-way notifications between the windows of this process: a broadcast reaches every
// subscriber after the current event, in the order sent; nothing is answered. Requests that
// need an answer go through WindowRequests. Every window also hears its own messages;
// filtering by sender is the receiver's business. UI thread only.
class WindowMessageBus : public QObject {
    Q_OBJECT
public:
    static WindowMessageBus& instance();
    void broadcast(WindowMessage message);

Q_SIGNALS:
    void message(const zn::WindowMessage& message);
};

} // namespace zn
