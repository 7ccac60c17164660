#pragma once
#include "widgets/vault/vault_picker_dialog.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace zn {

class HomeVaultFlow;
struct GlobalCommandHooks;

// The vault screens of the main window that sit beside the open/unlock road of
// HomeVaultFlow: the auto-locked panel, the recovery-key reset from an unlock prompt, the
// example library, the vault switcher sheet and moving notes to another vault.
class VaultScreensWiring : public QObject {
    Q_OBJECT
public:
    explicit VaultScreensWiring(HomeVaultFlow* flow);

    // From an unlock prompt's recovery choice: the reset dialog over the prompt; once the
    // vault was re-keyed the prompt ends (endPrompt) and the vault opens with the new password.
    QCoro::Task<void> recoverWithKey(QString vaultPath, bool atLaunch, std::function<void()> endPrompt);
    // The example library as a new vault under a password the user chooses, then opened.
    QCoro::Task<void> installExample();
    QCoro::Task<void> showSwitcher();
    QCoro::Task<void> transferNote(QString id, VaultTransferMode mode);
    // Locks the open vault now, as the idle timer does.
    QCoro::Task<bool> lockNow();

    // Repair actions for the maintenance centre: the check for index records of another
    // vault (with the purge it offers), and moving unreferenced attachments to the trash.
    QCoro::Task<void> diagnoseForeignIndexEntries();
    QCoro::Task<void> confirmAndPurgeForeignIndexEntries(int count);
    QCoro::Task<void> cleanRedundantAttachments();

    // The open note to the vault's trash (stored first); the first note of the rebuilt list
    // becomes current when none is. With tabs, `closeTab` closes the note's tab (true when
    // it had one) and picks the next current note itself.
    QCoro::Task<void> deleteCurrentToTrash();
    void setCloseTabHook(std::function<bool(const QString& noteId)> closeTab) { _closeTab = std::move(closeTab); }

    // The global commands this area answers ("vault.switch", "vault.create").
    void addCommands(GlobalCommandHooks& hooks);

private:
    void onAutoLocked();
    QCoro::Task<void> createFromSwitcher();

    QPointer<HomeVaultFlow> _flow;
    std::function<bool(const QString& noteId)> _closeTab;
};

} // namespace zn
