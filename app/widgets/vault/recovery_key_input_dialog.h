#pragma once
#include <QDialog>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace zn {

class EncryptedRepo;
class UnlockThrottle;

// The forgotten-password path: takes the vault's recovery key, proves it by unwrapping the
// master key, asks for a new vault password, re-keys the vault under it, makes a new
// recovery key and shows it (mandatory). Failed keys are counted in the unlock throttle
// under their own key, with the same waits as passwords. The repository need not be
// unlocked; it and the throttle must outlive the dialog.
class RecoveryKeyInputDialog : public QDialog {
    Q_OBJECT
public:
    RecoveryKeyInputDialog(QString vaultPath, EncryptedRepo* repo, UnlockThrottle* throttle, QWidget* parent = nullptr);

    // The throttle key of a vault's recovery attempts: apart from its password failures.
    static QString throttleKey(const QString& vaultPath);

    QPlainTextEdit* keyField() const { return _field; }
    QLabel* statusLabel() const { return _status; }
    QLabel* errorLabel() const { return _error; }
    QPushButton* verifyButton() const { return _verify; }
    QPushButton* cancelButton() const { return _cancel; }
    bool isBusy() const { return _busy; }
    int failureCount() const { return _failures; }
    // The password the vault was re-keyed with; none until the reset succeeded.
    std::optional<QString> newPassword() const { return _newPassword; }

    void reject() override; // refused while busy

private:
    QCoro::Task<void> verify();
    void startCooldown(int seconds);
    void refresh();

    QString _vaultPath;
    EncryptedRepo* _repo;
    UnlockThrottle* _throttle;
    QPlainTextEdit* _field = nullptr;
    QLabel* _status = nullptr;
    QLabel* _error = nullptr;
    QLabel* _inputHint = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _verify = nullptr;
    QTimer* _ticker = nullptr;
    bool _valid = false;
    bool _busy = false;
    int _failures = 0;
    int _cooldown = 0;
    std::optional<QString> _newPassword;
};

// The new vault password after a finished reset; none when the dialog was closed otherwise.
QCoro::Task<std::optional<QString>> showRecoveryKeyInputDialog(QWidget* parent, EncryptedRepo* repo, QString vaultPath,
                                                               UnlockThrottle* throttle);

} // namespace zn
