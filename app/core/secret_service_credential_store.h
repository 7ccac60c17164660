#pragma once
#include "core/credential_store.h"

#include <functional>

namespace zn {

// The desktop credential store: every entry is a Secret Service item (through
// QtKeychain) of the service "zindlenotes", keyed by the entry name.
// When no Secret Service is reachable on the session bus every operation answers
// `unavailable` with a message the user can act on; there is no plain-file fallback.
// Operations run on the calling thread's event loop (the UI thread).
class SecretServiceCredentialStore : public CredentialStore {
public:
    static constexpr const char* kServiceName = "zindlenotes";

    // `reachable` answers whether a Secret Service can be reached; empty uses the
    // session bus. It may fill in the reason when it answers false.
    using Probe = std::function<bool(QString* reason)>;
    explicit SecretServiceCredentialStore(Probe reachable = {});

    QCoro::Task<ReadResult> read(QString key) override;
    QCoro::Task<Status> write(QString key, QString value) override;
    QCoro::Task<Status> remove(QString key) override;

    // Why the last operation did not succeed (empty after a success). Never holds a secret.
    QString lastMessage() const { return _lastMessage; }

    static bool sessionBusHasSecretService(QString* reason);

private:
    bool reachable();
    Probe _probe;
    QString _lastMessage;
};

} // namespace zn
