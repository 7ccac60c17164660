#pragma once
#include "core/unlock_throttle_state.h"
#include "utils/caps_lock_detector.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QVariantAnimation;

namespace zn {

// What the host gives the unlock form; fixed for the life of one form.
struct VaultUnlockConfig {
    // Checks a password: nothing means accepted, a text is the rejection to show.
    // Gets the password exactly as typed (not trimmed).
    using Validator = std::function<QCoro::Task<std::optional<QString>>(QString password)>;

    QString vaultName;
    std::optional<QString> sourceLabel; // shown trimmed under the name
    std::optional<QString> passwordHint; // shown from the third failure on
    bool hasRecoveryKey = false;
    std::function<void()> onUseRecoveryKey; // the button needs this and hasRecoveryKey
    Validator onValidate;                   // none: the password goes straight to onUnlock
    std::optional<ThrottleState> initialThrottleState;
    std::function<void(QString password)> onUnlock; // required
    std::function<void()> onCancel;
    QColor surfaceColor;                    // invalid: the theme's surface
    QColor accentColor{0x5B, 0x75, 0x53};
    // Time steps, injectable so tests need not wait in real time.
    int cooldownTickMs = 1000;
    int successDelayMs = 520;
};

// The master-password entry of an encrypted vault. It never touches vault files: the
// validator checks a password, failures are counted on top of the persisted count
// (5 s wait from 5 failures, 30 s from 10), the hint appears from the third failure, and
// the outcome leaves only through the callbacks. Enter or the Unlock button submits.
// There is no biometric unlock on this platform, so the form offers none.
class VaultUnlockCore : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStatusResizeMs = 160;   // the status rows grow and shrink
    static constexpr int kButtonCrossFadeMs = 200; // each change of the button's content
    explicit VaultUnlockCore(VaultUnlockConfig config, QWidget* parent = nullptr);
    ~VaultUnlockCore() override;

    QLineEdit* passwordField() const { return _field; }
    QPushButton* unlockButton() const { return _unlock; }
    QPushButton* recoveryKeyButton() const { return _recovery; }
    QPushButton* cancelButton() const { return _cancel; }
    QLabel* errorLabel() const { return _errorLabel; }
    QLabel* hintLabel() const { return _hintLabel; }
    QLabel* capsLockLabel() const { return _capsLabel; }
    QWidget* statusRows() const { return _statusBlock; }
    int failCount() const { return _failCount; }
    int cooldownSeconds() const { return _cooldownSeconds; }
    bool isValidating() const { return _validating; }
    bool isSucceeded() const { return _success; }

    void submit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> validate(QString password);
    void startCooldown(int seconds);
    void tick();
    void shake();
    void setError(std::optional<QString> error);
    void refresh();
    void resizeStatusBlock();
    void crossFadeButton(const QString& content);
    bool locked() const { return _validating || _success || _cooldownSeconds > 0; }

    VaultUnlockConfig _config;
    QLineEdit* _field = nullptr;
    QWidget* _fieldHolder = nullptr;
    QLabel* _capsLabel = nullptr;
    QLabel* _errorLabel = nullptr;
    QLabel* _hintLabel = nullptr;
    QWidget* _statusBlock = nullptr;
    QVariantAnimation* _statusGrow = nullptr;
    QPointer<QLabel> _fadeOverlay;
    int _statusTarget = 0;
    QPushButton* _unlock = nullptr;
    QPushButton* _recovery = nullptr;
    QPushButton* _cancel = nullptr;
    QTimer* _cooldownTimer = nullptr;
    QVariantAnimation* _shake = nullptr;
    std::optional<QString> _error;
    CapsLockTracker _capsLock;
    bool _validating = false;
    bool _success = false;
    bool _focusedOnce = false;
    int _failCount = 0;
    int _cooldownSeconds = 0;
};

} // namespace zn
