#include "core/in_memory_credential_store.h"

namespace zn {

QCoro::Task<CredentialStore::ReadResult> InMemoryCredentialStore::read(QString key)
{
    ReadResult r;
    if (_unavailable) {
        r.status = Status::unavailable;
        r.message = QStringLiteral("credential store unavailable");
        co_return r;
    }
    QMutexLocker lock(&_mutex);
    const auto it = _entries.constFind(key);
    if (it == _entries.constEnd()) {
        r.status = Status::notFound;
        co_return r;
    }
    r.status = Status::ok;
    r.value = *it;
    co_return r;
}

QCoro::Task<CredentialStore::Status> InMemoryCredentialStore::write(QString key, QString value)
{
    if (_unavailable)
        co_return Status::unavailable;
    QMutexLocker lock(&_mutex);
    _entries.insert(key, value);
    co_return Status::ok;
}

QCoro::Task<CredentialStore::Status> InMemoryCredentialStore::remove(QString key)
{
    if (_unavailable)
        co_return Status::unavailable;
    QMutexLocker lock(&_mutex);
    co_return _entries.remove(key) > 0 ? Status::ok : Status::notFound;
}

QHash<QString, QString> InMemoryCredentialStore::snapshot() const
{
    QMutexLocker lock(&_mutex);
    return _entries;
}

} // namespace zn
