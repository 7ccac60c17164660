#pragma once
#include <QObject>

namespace zn {

class AutoLockActivity;

// Counts every pointer and key event of the application as user activity, so the vault
// auto-locks only after the user was really away. Installed on the application.
class VaultActivityFeed : public QObject {
    Q_OBJECT
public:
    explicit VaultActivityFeed(AutoLockActivity* activity, QObject* parent = nullptr);
    ~VaultActivityFeed() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AutoLockActivity* _activity;
};

} // namespace zn
