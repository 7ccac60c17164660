#pragma once
#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QPushButton;
class QVBoxLayout;

namespace zn {

// The quick look at the open vault and the way to another: a card for the open vault,
// one row per other recent vault, and buttons to open another folder or create a vault.
// Every action closes the sheet first and then runs through its callback.
class VaultSwitcherSheet : public QDialog {
    Q_OBJECT
public:
    struct Config {
        std::optional<QString> currentPath;   // none without an open vault
        std::optional<QString> currentLabel;
        QStringList otherVaults;              // existing recent vaults, without the open one
        std::function<QString(const QString& path)> labelOf;
        std::function<void(QString path)> onChoose;
        std::function<void(QString path)> onOpenFolder;
        std::function<void(QString path)> onRemove; // the host opens the sheet again
        std::function<void()> onOpenOther;
        std::function<void()> onNewVault;
    };

    explicit VaultSwitcherSheet(Config config, QWidget* parent = nullptr);

    // The row button of a listed vault, in list order.
    QList<QPushButton*> vaultRows() const { return _rows; }
    QPushButton* openOtherButton() const { return _openOther; }
    QPushButton* newVaultButton() const { return _newVault; }
    QWidget* currentCard() const { return _card; }

private:
    void closeThen(std::function<void()> action);
    // The open vault as a card with its badge, or another one as a row to choose.
    QWidget* buildEntry(const QString& path, bool current);

    Config _config;
    QList<QPushButton*> _rows;
    QWidget* _card = nullptr;
    QPushButton* _openOther = nullptr;
    QPushButton* _newVault = nullptr;
};

} // namespace zn
