#include "core/secret_service_credential_store.h"

#include "l10n/s.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QCoro/QCoroSignal>

#include <qt6keychain/keychain.h>

#include <memory>

namespace zn {
namespace {

const QString kSecretsBusName = QStringLiteral("org.freedesktop.secrets");

CredentialStore::Status statusFor(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return CredentialStore::Status::ok;
    case QKeychain::EntryNotFound:
        return CredentialStore::Status::notFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return CredentialStore::Status::unavailable;
    default:
        return CredentialStore::Status::failed;
    }
}

QString messageFor(QKeychain::Error error, const QString& detail)
{
    switch (error) {
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return S::tr(QStringLiteral("The system keyring is locked or refused access: ") + detail,
                     QStringLiteral("系统钥匙串已锁定或拒绝访问：") + detail);
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return S::tr(QStringLiteral("No system keyring (Secret Service) is available: ") + detail,
                     QStringLiteral("没有可用的系统钥匙串（Secret Service）：") + detail);
    default:
        return S::tr(QStringLiteral("The system keyring reported an error: ") + detail,
                     QStringLiteral("系统钥匙串报告错误：") + detail);
    }
}

// Runs one job to its end on the event loop.
QCoro::Task<void> runJob(QKeychain::Job* job)
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false); // a secret never lands in a plain settings file
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
}

} // namespace

SecretServiceCredentialStore::SecretServiceCredentialStore(Probe reachable)
    : _probe(std::move(reachable))
{
}

bool SecretServiceCredentialStore::sessionBusHasSecretService(QString* reason)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (reason)
            *reason = S::tr(QStringLiteral("No D-Bus session is running, so the system keyring (Secret Service) cannot be reached. "
                                           "Passwords and keys cannot be remembered."),
                            QStringLiteral("没有运行 D-Bus 会话，无法连接系统钥匙串（Secret Service），无法记住密码和密钥。"));
        return false;
    }
    QDBusConnectionInterface* iface = bus.interface();
    if (iface && iface->isServiceRegistered(kSecretsBusName).value())
        return true;
    if (iface) {
        const QDBusReply<QStringList> activatable = iface->call(QStringLiteral("ListActivatableNames"));
        if (activatable.isValid() && activatable.value().contains(kSecretsBusName))
            return true;
    }
    if (reason)
        *reason = S::tr(QStringLiteral("No system keyring (Secret Service) is running. Start GNOME Keyring or KWallet "
                                       "to let the program remember passwords and keys."),
                        QStringLiteral("系统钥匙串（Secret Service）未运行。请启动 GNOME 钥匙串或 KWallet，以便记住密码和密钥。"));
    return false;
}

bool SecretServiceCredentialStore::reachable()
{
    QString reason;
    const bool ok = _probe ? _probe(&reason) : sessionBusHasSecretService(&reason);
    if (!ok)
        _lastMessage = reason.isEmpty() ? S::tr(QStringLiteral("The system keyring is not available."),
                                                QStringLiteral("系统钥匙串不可用。"))
                                        : reason;
    return ok;
}

QCoro::Task<CredentialStore::ReadResult> SecretServiceCredentialStore::read(QString key)
{
    ReadResult r;
    if (!reachable()) {
        r.status = Status::unavailable;
        r.message = _lastMessage;
        co_return r;
    }
    std::unique_ptr<QKeychain::ReadPasswordJob> job(new QKeychain::ReadPasswordJob(QLatin1String(kServiceName)));
    job->setKey(key);
    co_await runJob(job.get());
    r.status = statusFor(job->error());
    if (r.ok()) {
        r.value = job->textData();
        _lastMessage.clear();
    } else if (r.status != Status::notFound) {
        r.message = messageFor(job->error(), job->errorString());
        _lastMessage = r.message;
    } else {
        _lastMessage.clear();
    }
    co_return r;
}

QCoro::Task<CredentialStore::Status> SecretServiceCredentialStore::write(QString key, QString value)
{
    if (!reachable())
        co_return Status::unavailable;
    std::unique_ptr<QKeychain::WritePasswordJob> job(new QKeychain::WritePasswordJob(QLatin1String(kServiceName)));
    job->setKey(key);
    job->setTextData(value);
    co_await runJob(job.get());
    const Status s = statusFor(job->error());
    _lastMessage = s == Status::ok ? QString() : messageFor(job->error(), job->errorString());
    co_return s == Status::notFound ? Status::failed : s;
}

QCoro::Task<CredentialStore::Status> SecretServiceCredentialStore::remove(QString key)
{
    if (!reachable())
        co_return Status::unavailable;
    std::unique_ptr<QKeychain::DeletePasswordJob> job(new QKeychain::DeletePasswordJob(QLatin1String(kServiceName)));
    job->setKey(key);
    co_await runJob(job.get());
    const Status s = statusFor(job->error());
    _lastMessage = (s == Status::ok || s == Status::notFound) ? QString() : messageFor(job->error(), job->errorString());
    co_return s;
}

} // namespace zn
