#pragma once
#include "core/unlock_throttle_state.h"

#include <QString>
#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace zn {

// What an unlock prompt shows and calls. The validator answers none to accept the typed
// password, or the error text to show under the field (it records the attempt with the
// unlock throttle itself).
struct UnlockPrompt {
    QString vaultPath;
    QString vaultName;
    QString sourceLabel;               // why the password is needed, as the repository asks
    std::optional<QString> passwordHint;
    bool hasRecoveryKey = false;
    ThrottleState throttle;
    bool atLaunch = false;             // the start-up unlock screen rather than a dialog
    std::function<QCoro::Task<std::optional<QString>>(QString password)> validate;
};

struct NewVaultPassword {
    QString password;
    std::optional<QString> hint;
};

// How the vault session asks the user for passwords. The screens implement it; the
// session never shows a widget itself. Every answer may come after any number of
// event-loop turns; none means the user cancelled.
class VaultPrompter {
public:
    virtual ~VaultPrompter() = default;
    // The master password of an existing vault, already accepted by prompt.validate.
    virtual QCoro::Task<std::optional<QString>> askVaultPassword(UnlockPrompt prompt) = 0;
    // The password (typed twice) and optional hint of a vault being created.
    virtual QCoro::Task<std::optional<NewVaultPassword>> askNewVaultPassword(QString vaultName) = 0;
};

} // namespace zn
