#pragma once
#include "widgets/vault/create_vault_dialog.h"

#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class QPushButton;
class QListWidget;

namespace zn {

class SettingsService;

// The way into the program while no vault is open. With known vaults it lists them for
// one-click reopening; without, it introduces the program and leads to creating one.
// Every action ends in a host callback; the only dialog it opens itself is the
// create-vault dialog, whose answer goes to onCreate.
class VaultWelcomeScreen : public QWidget {
    Q_OBJECT
public:
    struct Config {
        QString defaultRoot;
        QStringList recentVaults; // blank entries are dropped
        std::function<void(CreateVaultResult)> onCreate;
        std::function<void()> onOpenOther;
        std::function<void(QString path)> onOpenRecent;
        std::function<void()> onSyncFromCloud;
        std::function<void()> onOpenFromHub; // none: no hub button
        std::function<void()> onOpenExample; // none: no example button
        bool embedded = false;               // the host draws the brand header and scrolls
        SettingsService* settings = nullptr; // for the create dialog; null: the shared one
    };

    explicit VaultWelcomeScreen(Config config, QWidget* parent = nullptr);

    QStringList listedVaults() const { return _listed; }
    QListWidget* recentList() const { return _recentList; }
    QPushButton* createButton() const { return _create; }
    QPushButton* openOtherButton() const { return _openOther; }
    QPushButton* exampleButton() const { return _example; }
    QPushButton* syncButton() const { return _sync; }
    QPushButton* hubButton() const { return _hub; }
    bool hasHeaderCard() const { return _hasHeader; }

private:
    QCoro::Task<void> create();
    QWidget* buildBody();

    Config _config;
    QStringList _listed;
    bool _hasHeader = false;
    QListWidget* _recentList = nullptr;
    QPushButton* _create = nullptr;
    QPushButton* _openOther = nullptr;
    QPushButton* _example = nullptr;
    QPushButton* _sync = nullptr;
    QPushButton* _hub = nullptr;
};

} // namespace zn
