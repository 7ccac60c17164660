#pragma once
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;

namespace zn {

// Shown in place of the vault while it is auto-locked: the brand header, a lock, what
// happened, and one button that asks for the vault password again.
class AutoLockedPanel : public QWidget {
    Q_OBJECT
public:
    AutoLockedPanel(std::optional<QString> vaultLabel, std::function<void()> onUnlock, QWidget* parent = nullptr);
    QPushButton* unlockButton() const { return _unlock; }

private:
    QPushButton* _unlock = nullptr;
};

} // namespace zn
