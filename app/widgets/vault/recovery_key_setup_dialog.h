#pragma once
#include <QDialog>
#include <QString>

#include <QCoro/QCoroTask>

class QCheckBox;
class QLabel;
class QPushButton;

namespace zn {

// Shows a freshly made recovery key once so the user can copy or write it down, and asks
// them to confirm it is kept. `mandatory` (after a password reset): no "Later". A copy
// empties the clipboard 30 s later, but only while it still holds the key.
class RecoveryKeySetupDialog : public QDialog {
    Q_OBJECT
public:
    RecoveryKeySetupDialog(QString recoveryKey, bool mandatory, QWidget* parent = nullptr);

    QLabel* keyLabel() const { return _key; }
    QPushButton* copyButton() const { return _copy; }
    QCheckBox* acknowledgement() const { return _ack; }
    QPushButton* okButton() const { return _ok; }
    QPushButton* laterButton() const { return _later; } // null when mandatory

    void reject() override; // Escape or closing the window is "Later", refused when mandatory

private:
    QString _text;
    bool _mandatory;
    QLabel* _key = nullptr;
    QPushButton* _copy = nullptr;
    QCheckBox* _ack = nullptr;
    QPushButton* _ok = nullptr;
    QPushButton* _later = nullptr;
};

// True when closed with OK.
QCoro::Task<bool> showRecoveryKeySetupDialog(QWidget* parent, QString recoveryKey, bool mandatory);

} // namespace zn
