#pragma once
#include "core/unlock_throttle_state.h"
#include "utils/caps_lock_detector.h"

#include <QDialog>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTimer;
class QVariantAnimation;

namespace zn {

enum class MasterPasswordMode { create, unlock, setNotePassword, unlockNote, enterOldMaster, setNewMaster };

enum class PasswordStrength { weak, medium, strong };

struct MasterPasswordResult {
    std::optional<QString> password; // exactly as typed; none when cancelled or gone back
    bool goBack = false;             // only from Go Back of the create mode
    std::optional<QString> hint;     // trimmed; none when empty or not collected

    bool isSuccess() const { return password && !password->isEmpty(); }
    static MasterPasswordResult cancelled() { return {}; }
    static MasterPasswordResult back() { return {std::nullopt, true, std::nullopt}; }
};

struct MasterPasswordDialogOptions {
    // Checks a password against what the caller holds: none accepts, a text rejects and
    // is shown. A thrown exception's text is shown without counting a failure. The
    // caller records failures; the dialog counts them only for its help and cool-downs.
    using Validator = std::function<QCoro::Task<std::optional<QString>>(QString password)>;

    std::optional<QString> vaultName;   // unlock: the subtitle 「name」
    std::optional<QString> sourceLabel; // unlock: what asks for the password
    Validator onValidate;               // none: whatever passes the dialog's own checks returns
    std::optional<ThrottleState> initialThrottleState;
    std::optional<QString> passwordHint; // stored hint, revealable after 3 failures
    std::optional<QString> existingHint; // pre-fills the hint field
    bool hasRecoveryKey = false;
    std::function<void()> onUseRecoveryKey; // run after the dialog closed through its link
    std::optional<QString> paperColorHex;   // note modes: draw in the note's paper and ink
    bool skipAnimation = false;
};

// The modal dialog through which a vault or note password is chosen, entered or
// confirmed. It holds no keys and touches no files: it checks presence, confirmation and
// the hint itself, hands the password to the caller's validator, counts rejections
// (input help from 3, 5 s wait from 5, 30 s from 10) and ends with a result.
// Closing it in any way other than its own buttons gives the cancelled result.
class MasterPasswordDialog : public QDialog {
    Q_OBJECT
public:
    MasterPasswordDialog(MasterPasswordMode mode, MasterPasswordDialogOptions options, QWidget* parent = nullptr);
    ~MasterPasswordDialog() override;

    static PasswordStrength calculateStrength(const QString& password);
    static bool isHintTooSimilar(const QString& password, const QString& hint);

    MasterPasswordResult outcome() const { return _result; }
    bool recoveryKeyChosen() const { return _recoveryChosen; }

    void submit();
    void cancel();
    void goBack();

    // Length of one cool-down step; tests shorten it.
    void setTickIntervalMs(int ms);

    QLineEdit* passwordField() const { return _password; }
    QLineEdit* confirmField() const { return _confirm; }
    QLineEdit* hintField() const { return _hint; }
    QPushButton* submitButton() const { return _submit; }
    QPushButton* backButton() const { return _back; } // Go Back or Cancel
    QPushButton* recoveryKeyButton() const { return _recovery; }
    QPushButton* showHintButton() const { return _showHint; }
    QLabel* errorLabel() const { return _errorText; }
    QLabel* strengthLabel() const { return _strengthText; }
    QLabel* matchLabel() const { return _match; }
    QLabel* capsLockLabel() const { return _caps; }
    QWidget* hintWarning() const { return _hintWarningBox; }
    QWidget* inputHelp() const { return _inputHelp; }
    QWidget* revealedHint() const { return _revealedHintBox; }
    QWidget* tooManyAttemptsNotice() const { return _tooManyBox; }
    QLabel* noRecoveryKeyLabel() const { return _noRecoveryLine; }
    int failureCount() const { return _failCount; }
    int cooldownSeconds() const { return _cooldown; }
    bool isVerifying() const { return _verifying; }

    void reject() override; // closing the window: cancelled

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool needConfirm() const;
    bool isNoteMode() const;
    bool isEntryMode() const { return !needConfirm(); }
    std::optional<QString> validateInput() const;
    std::optional<QString> trimmedHint() const;
    QCoro::Task<void> verify(QString password, std::optional<QString> hint);
    void finish(MasterPasswordResult result);
    void startCooldown(int seconds);
    void tick();
    void shake();
    void setError(std::optional<QString> error);
    void refresh();
    void build();
    void updateFormHeight();

    MasterPasswordMode _mode;
    MasterPasswordDialogOptions _options;
    struct Look;
    std::unique_ptr<Look> _look;

    QScrollArea* _scroll = nullptr;
    QWidget* _passwordHolder = nullptr;
    QLineEdit* _password = nullptr;
    QLineEdit* _confirm = nullptr;
    QLineEdit* _hint = nullptr;
    QLabel* _caps = nullptr;
    QWidget* _strength = nullptr;
    QWidget* _strengthBar = nullptr;
    QLabel* _strengthText = nullptr;
    QLabel* _match = nullptr;
    QWidget* _hintWarningBox = nullptr;
    QWidget* _errorBox = nullptr;
    QLabel* _errorText = nullptr;
    QWidget* _inputHelp = nullptr;
    QPushButton* _showHint = nullptr;
    QWidget* _revealedHintBox = nullptr;
    QWidget* _tooManyBox = nullptr;
    QLabel* _noRecoveryLine = nullptr;
    QPushButton* _recovery = nullptr;
    QPushButton* _back = nullptr;
    QPushButton* _submit = nullptr;
    QTimer* _ticker = nullptr;
    QVariantAnimation* _shake = nullptr;
    QVariantAnimation* _spin = nullptr;

    CapsLockTracker _capsTracker;
    std::optional<QString> _error;
    MasterPasswordResult _result;
    bool _verifying = false;
    bool _closed = false;
    bool _recoveryChosen = false;
    bool _inputHelpOn = false;
    bool _tooManyAttempts = false;
    bool _hintWarned = false;
    bool _hintRevealed = false;
    bool _focusedOnce = false;
    int _failCount = 0;
    int _cooldown = 0;
};

// Shows the dialog modally over `parent` and answers with its result (the cancelled
// result when it ends any other way); runs onUseRecoveryKey after the dialog closed
// through the recovery key link.
QCoro::Task<MasterPasswordResult> showMasterPasswordDialog(QWidget* parent, MasterPasswordMode mode,
                                                           MasterPasswordDialogOptions options);

} // namespace zn
