#include "main/single_instance.h"

#include "utils/log_categories.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zn {

namespace {

// The peer's user through the kernel, not through anything it says about itself.
bool peerIsSameUser(QLocalSocket* socket)
{
    struct ucred cred {};
    socklen_t len = sizeof(cred);
    const int fd = int(socket->socketDescriptor());
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == getuid();
}

} // namespace

SingleInstance::SingleInstance(Options options, QObject* parent)
    : QObject(parent)
    , _options(std::move(options))
{
}

SingleInstance::~SingleInstance()
{
    if (_server)
        _server->close();
}

QString SingleInstance::socketPath() const { return _folder + QLatin1Char('/') + _options.name + QStringLiteral(".sock"); }

bool SingleInstance::prepareFolder()
{
    QString base = _options.runtimeDir;
    if (base.isEmpty())
        base = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    _folder = base + QLatin1Char('/') + _options.name;
    QDir().mkpath(_folder);
    // Never through a link, owned by us, and closed to everyone else.
    struct stat st {};
    if (lstat(QFile::encodeName(_folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) {
        qCWarning(lcApp) << "single-instance folder is not a private folder of this user";
        return false;
    }
    if ((st.st_mode & 0077) != 0 && chmod(QFile::encodeName(_folder).constData(), 0700) != 0)
        return false;
    return true;
}

SingleInstance::Role SingleInstance::start(const QStringList& arguments)
{
    if (!prepareFolder())
        return Role::primary; // no hand-over possible: run on our own rather than not at all
    _lock = std::make_unique<QLockFile>(_folder + QLatin1Char('/') + _options.name + QStringLiteral(".lock"));
    _lock->setStaleLockTime(0); // only a dead holder's lock is stale
    if (_lock->tryLock(0)) {
        QLocalServer::removeServer(socketPath()); // left by a crashed first instance
        _server = new QLocalServer(this);
        _server->setSocketOptions(QLocalServer::UserAccessOption);
        if (!_server->listen(socketPath()))
            qCWarning(lcApp) << "single-instance socket:" << _server->errorString();
        connect(_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
        return Role::primary;
    }
    // Before the event loop runs, a blocking hand-over is the simple and bounded thing to do.
    QElapsedTimer clock;
    clock.start();
    const QByteArray message = encodeArguments(arguments);
    while (clock.elapsed() < _options.handOverTimeoutMs) {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(500)) {
            socket.write(message);
            const bool sent = socket.waitForBytesWritten(_options.handOverTimeoutMs);
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(1000);
            if (!sent)
                qCWarning(lcApp) << "the running instance did not take the arguments";
            return Role::secondary;
        }
        QThread::msleep(100); // the first instance may still be starting
    }
    qCWarning(lcApp) << "another instance holds the lock but does not answer";
    return Role::secondary;
}

void SingleInstance::onConnection()
{
    while (QLocalSocket* socket = _server->nextPendingConnection()) {
        if (!peerIsSameUser(socket)) {
            qCWarning(lcApp) << "refused a hand-over from another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [socket, buffer] {
            buffer->append(socket->readAll());
            if (buffer->size() > kMaxMessageBytes) {
                qCWarning(lcApp) << "hand-over message too large";
                buffer->clear();
                socket->abort();
            }
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            socket->deleteLater();
            const std::optional<QStringList> args = decodeArguments(*buffer);
            if (!args) {
                qCWarning(lcApp) << "ignored a malformed hand-over";
                return;
            }
            Q_EMIT argumentsReceived(*args);
        });
    }
}

QByteArray SingleInstance::encodeArguments(const QStringList& arguments)
{
    QJsonObject o;
    o.insert(QStringLiteral("args"), QJsonArray::fromStringList(arguments));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<QStringList> SingleInstance::decodeArguments(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.size() > kMaxMessageBytes)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonValue args = doc.object().value(QStringLiteral("args"));
    if (!args.isArray())
        return std::nullopt;
    QStringList out;
    for (const QJsonValue& v : args.toArray()) {
        if (!v.isString())
            return std::nullopt;
        out.append(v.toString());
    }
    return out;
}

QStringList SingleInstance::notePackagesIn(const QStringList& arguments)
{
    QStringList out;
    for (const QString& a : arguments) {
        if (a.isEmpty() || a.startsWith(QLatin1Char('-')) || a.size() <= 4 || !a.endsWith(QStringLiteral(".kxn"), Qt::CaseInsensitive))
            continue;
        const QFileInfo info(a);
        if (!info.exists() || info.isDir())
            continue;
        out.append(a);
    }
    return out;
}

} // namespace zn
