#pragma once
#include "core/credential_store.h"

#include <QHash>
#include <QMutex>

namespace zn {

// A credential store that keeps entries in memory only; for tests and for
// running without a Secret Service when the caller chose so explicitly.
class InMemoryCredentialStore : public CredentialStore {
public:
    QCoro::Task<ReadResult> read(QString key) override;
    QCoro::Task<Status> write(QString key, QString value) override;
    QCoro::Task<Status> remove(QString key) override;

    QHash<QString, QString> snapshot() const;
    void setUnavailable(bool unavailable) { _unavailable = unavailable; } // simulate a missing service

private:
    mutable QMutex _mutex;
    QHash<QString, QString> _entries;
    bool _unavailable = false;
};

} // namespace zn
