#pragma once
#include <QString>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

namespace zn {

// Every secret of the program (vault passwords, key fingerprints, AI keys, sync
// passwords, the agent API token, device identity) goes through this interface.
// The desktop implementation talks to the Secret Service; tests use the in-memory one.
// A secret never falls back to a plain file.
class CredentialStore {
public:
    enum class Status {
        ok,
        notFound,     // read/remove: no entry under the key
        unavailable,  // no Secret Service reachable (or the keyring is locked and stays so)
        failed,       // the store answered with an error
    };

    struct ReadResult {
        Status status = Status::notFound;
        QString value;
        QString message; // why, when the status is not ok; never contains the secret
        bool ok() const { return status == Status::ok; }
    };

    virtual ~CredentialStore() = default;

    virtual QCoro::Task<ReadResult> read(QString key) = 0;
    virtual QCoro::Task<Status> write(QString key, QString value) = 0;
    virtual QCoro::Task<Status> remove(QString key) = 0;

    // The process-wide store; the Secret Service one unless a test set another.
    static CredentialStore& instance();
    static void setInstance(std::shared_ptr<CredentialStore> store);
};

} // namespace zn
