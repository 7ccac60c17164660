#include "main/vault_screens_wiring.h"

#include "core/home/global_command_handlers.h"
#include "core/platform_utils.h"
#include "l10n/s.h"
#include "main/home_vault_flow.h"
#include "main/vault_activity_feed.h"
#include "main/vault_note_transfer_flow.h"
#include "services/library/note_list_model.h"
#include "services/notes/note_service.h"
#include "services/session/auto_lock_activity.h"
#include "services/session/vault_folder_facts.h"
#include "services/session/vault_orphan_cleanup.h"
#include "services/session/vault_session.h"
#include "services/vault/encrypted_repo.h"
#include "services/vault/file_service.h"
#include "services/vault/vault_paths.h"
#include "services/vaults/demo_vault_installer.h"
#include "services/vaults/vault_registry.h"
#include "utils/log_categories.h"
#include "widgets/dialogs/master_password_dialog.h"
#include "widgets/editor_pane/editor_pane.h"
#include "widgets/home/home_page.h"
#include "widgets/library/library_sidebar.h"
#include "widgets/vault/auto_locked_panel.h"
#include "widgets/vault/create_vault_dialog.h"
#include "widgets/vault/recovery_key_input_dialog.h"
#include "widgets/vault/vault_maintenance_dialogs.h"
#include "widgets/vault/vault_switcher_sheet.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace zn {
namespace {

QCoro::Task<std::optional<QString>> noPassword(QString) { co_return std::nullopt; }

QCoro::Task<void> doneTask() { co_return; }

QCoro::Task<PaneFlushStatus> flushOf(QPointer<HomeVaultFlow> flow)
{
    if (!flow)
        co_return PaneFlushStatus::written;
    auto flush = flow->flushEditor();
    co_return co_await flush;
}

// "Remove from List": the folder stays; the sheet opens again without it.
QCoro::Task<void> removeAndReopen(QPointer<VaultScreensWiring> self, QPointer<HomeVaultFlow> flow, QString path)
{
    if (!flow)
        co_return;
    VaultRegistry registry(flow->settingsService());
    auto remove = registry.removeRecent(path);
    co_await remove;
    if (self)
        self->showSwitcher();
}

} // namespace

VaultScreensWiring::VaultScreensWiring(HomeVaultFlow* flow)
    : QObject(flow)
    , _flow(flow)
{
    connect(flow->session(), &VaultSession::autoLocked, this, [this] { onAutoLocked(); });
    new VaultActivityFeed(&AutoLockActivity::instance(), this);
}

void VaultScreensWiring::onAutoLocked()
{
    if (!_flow)
        return;
    VaultSession* session = _flow->session();
    std::optional<QString> label;
    if (session->vaultPath())
        label = vault_folder::readLabel(*session->vaultPath());
    QPointer<VaultSession> guard(session);
    auto* panel = new AutoLockedPanel(label, [guard] {
        if (guard && guard->state() == VaultSession::State::autoLocked)
            guard->unlockAutoLocked();
    });
    _flow->page()->setScreenWidget(HomeScreen::autoLocked, panel);
}

QCoro::Task<bool> VaultScreensWiring::lockNow()
{
    if (!_flow)
        co_return false;
    QPointer<HomeVaultFlow> flow = _flow;
    auto flush = flow->flushEditor();
    if (co_await flush == PaneFlushStatus::failed || !flow)
        co_return false;
    auto lock = flow->session()->autoLockNow();
    co_return co_await lock;
}

QCoro::Task<void> VaultScreensWiring::recoverWithKey(QString vaultPath, bool atLaunch, std::function<void()> endPrompt)
{
    QPointer<HomeVaultFlow> flow = _flow;
    if (!flow || vaultPath.isEmpty())
        co_return;
    // A repository of its own on the folder, never unlocked by a password: the recovery
    // key unwraps the master key, which re-keys the vault.
    EncryptedRepo::Options options;
    options.registerAsGlobalNow = false;
    FileService* files = &FileService::instance();
    auto repo = std::make_shared<EncryptedRepo>(
        [](const QString& prompt) { return noPassword(prompt); },
        [files](QString path, QString text) { return files->writeAtomic(std::move(path), std::move(text)); }, options);
    try {
        auto init = repo->init(vaultPath);
        co_await init;
    } catch (const std::exception& e) {
        // Expected: no password was given; the key file is read all the same.
        qCDebug(lcApp) << "recovery repository left locked:" << e.what();
    }
    if (!flow)
        co_return;
    auto reset = showRecoveryKeyInputDialog(flow->dialogParent(), repo.get(), vaultPath, flow->session()->throttle());
    const std::optional<QString> password = co_await reset;
    repo.reset();
    if (!password || !flow)
        co_return;
    if (endPrompt)
        endPrompt();
    if (!atLaunch)
        Q_EMIT flow->notice(S::tr(QStringLiteral("Vault Password Reset"), QStringLiteral("库密码已重置")));
    auto open = flow->openWithPassword(vaultPath, *password);
    co_await open;
}

QCoro::Task<void> VaultScreensWiring::installExample()
{
    QPointer<HomeVaultFlow> flow = _flow;
    if (!flow)
        co_return;
    const QString root = flow->defaultVaultRoot();
    const QString name = S::tr(QStringLiteral("Zindle Examples"), QStringLiteral("Zindle 示例库"));
    const QString folder = QDir(root).filePath(name);
    bool overwrite = false;
    if (QFileInfo::exists(QDir(folder).filePath(QStringLiteral("mk.json")))) {
        if (!DemoVaultInstaller::isInstalledDemo(folder)) {
            // A vault of the user's own under that name: opened, never replaced.
            auto open = flow->openVaultFolder(folder);
            co_await open;
            co_return;
        }
        QMessageBox ask(QMessageBox::Question, S::tr(QStringLiteral("Example Library"), QStringLiteral("示例库")),
                        S::tr(QStringLiteral("The example library is already installed. Open it, or replace it with a "
                                             "fresh copy? Replacing deletes what you added to it."),
                              QStringLiteral("示例库已安装。要打开它，还是用全新副本替换？替换会删除你在其中添加的内容。")),
                        QMessageBox::NoButton, flow->dialogParent());
        QPushButton* openIt = ask.addButton(S::tr(QStringLiteral("Open"), QStringLiteral("打开")), QMessageBox::AcceptRole);
        QPushButton* replace = ask.addButton(S::tr(QStringLiteral("Replace"), QStringLiteral("替换")), QMessageBox::DestructiveRole);
        ask.addButton(S::tr(QStringLiteral("Cancel"), QStringLiteral("取消")), QMessageBox::RejectRole);
        ask.exec();
        if (!flow)
            co_return;
        if (ask.clickedButton() == openIt) {
            auto open = flow->openVaultFolder(folder);
            co_await open;
            co_return;
        }
        if (ask.clickedButton() != replace)
            co_return;
        overwrite = true;
    }
    MasterPasswordDialogOptions options;
    options.vaultName = name;
    auto choose = showMasterPasswordDialog(flow->dialogParent(), MasterPasswordMode::create, std::move(options));
    const MasterPasswordResult chosen = co_await choose;
    if (!flow || !chosen.isSuccess())
        co_return;
    std::optional<QString> installed;
    try {
        auto install = DemoVaultInstaller::install(name, overwrite, root, *chosen.password);
        installed = co_await install;
    } catch (const std::exception& e) {
        qCWarning(lcApp) << "example library not installed:" << e.what();
        if (flow)
            Q_EMIT flow->notice(S::tr(QStringLiteral("The example library could not be installed: "),
                                      QStringLiteral("无法安装示例库：")) + QString::fromUtf8(e.what()));
        co_return;
    }
    if (!flow || !installed)
        co_return;
    auto open = flow->openWithPassword(*installed, *chosen.password);
    const bool opened = co_await open;
    if (opened && flow && chosen.hint && flow->session()->repo()) {
        auto hint = flow->session()->repo()->setVaultPasswordHint(chosen.hint);
        co_await hint;
    }
}

QCoro::Task<void> VaultScreensWiring::showSwitcher()
{
    QPointer<HomeVaultFlow> flow = _flow;
    if (!flow)
        co_return;
    VaultRegistry registry(flow->settingsService());
    QStringList recents;
    try {
        auto list = registry.listRecent();
        recents = co_await list;
    } catch (const std::exception& e) {
        qCWarning(lcApp) << "recent vaults unreadable:" << e.what();
    }
    if (!flow)
        co_return;
    VaultSession* session = flow->session();
    VaultSwitcherSheet::Config config;
    config.currentPath = session->vaultPath();
    if (config.currentPath)
        config.currentLabel = vault_folder::readLabel(*config.currentPath);
    for (const QString& path : std::as_const(recents))
        if (QFileInfo(path).isDir() && (!config.currentPath || path != *config.currentPath))
            config.otherVaults.append(path);
    config.labelOf = [](const QString& path) { return vault_folder::readLabel(path); };
    QPointer<VaultScreensWiring> self(this);
    config.onChoose = [flow](QString path) {
        if (!flow)
            return;
        if (!QFileInfo(path).isDir()) {
            Q_EMIT flow->notice(S::tr(QStringLiteral("Vault directory does not exist"), QStringLiteral("笔记库目录不存在")));
            return;
        }
        flow->openVaultFolder(path);
    };
    config.onOpenFolder = [](QString path) { openInFileExplorer(path); };
    config.onRemove = [self, flow](QString path) { removeAndReopen(self, flow, std::move(path)); };
    config.onOpenOther = [flow] {
        if (flow)
            flow->chooseVault();
    };
    config.onNewVault = [self] {
        if (self)
            self->createFromSwitcher();
    };
    auto* sheet = new VaultSwitcherSheet(std::move(config), flow->dialogParent());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

QCoro::Task<void> VaultScreensWiring::createFromSwitcher()
{
    QPointer<HomeVaultFlow> flow = _flow;
    if (!flow)
        co_return;
    auto ask = CreateVaultDialog::ask(flow->dialogParent(), flow->defaultVaultRoot(), flow->settingsService());
    const std::optional<CreateVaultResult> result = co_await ask;
    if (!flow || !result)
        co_return;
    auto create = flow->createVaultAt(result->path, result->name);
    co_await create;
}

QCoro::Task<void> VaultScreensWiring::transferNote(QString id, VaultTransferMode mode)
{
    QPointer<HomeVaultFlow> flow = _flow;
    if (!flow)
        co_return;
    VaultNoteTransferFlow transfer;
    transfer.dialogParent = flow->dialogParent();
    transfer.session = flow->session();
    transfer.settings = flow->settingsService();
    transfer.openNoteId = [flow] { return flow ? flow->openNoteId() : std::nullopt; };
    transfer.flushEditor = [flow] { return flushOf(flow); };
    transfer.closeNote = [flow](const QString& noteId) {
        if (flow)
            flow->closeNoteIfOpen(noteId);
    };
    transfer.reloadNoteList = [flow] { return flow ? flow->reloadNoteList() : doneTask(); };
    transfer.notice = [flow](const QString& text) {
        if (flow)
            Q_EMIT flow->notice(text);
    };
    auto run = moveOrCopyNoteToVault(std::move(transfer), std::move(id), mode);
    co_await run;
}

QCoro::Task<void> VaultScreensWiring::diagnoseForeignIndexEntries()
{
    namespace T = maintenance_texts;
    QPointer<HomeVaultFlow> flow = _flow;
    if (!flow)
        co_return;
    EncryptedRepo* repo = flow->session()->repo();
    std::optional<EncryptedRepo::ForeignIndexDiagnosis> diagnosis;
    QString failure;
    try {
        if (!repo)
            throw VaultError(VaultError::Kind::state, QStringLiteral("No vault is open"));
        auto diagnose = repo->diagnoseForeignIndexEntries();
        diagnosis = co_await diagnose;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!flow)
        co_return;
    const QString ok = S::tr(QStringLiteral("OK"), QStringLiteral("确定"));
    if (!diagnosis) {
        auto show = showVaultMaintenanceDialog(flow->dialogParent(), {T::scanResultTitle(), T::scanFailed(failure), {}, false, 420, {{ok, true}}});
        co_await show;
        co_return;
    }
    VaultMaintenanceDialog::Config report;
    report.title = T::scanResultTitle();
    const int found = int(diagnosis->entries.size());
    if (found == 0) {
        report.text = T::noForeignEntries(diagnosis->scannedCount);
        report.buttons = {{ok, true}};
    } else {
        report.text = T::foreignEntriesFound(diagnosis->scannedCount, found);
        for (const auto& entry : std::as_const(diagnosis->entries))
            report.lines.append(entry.title.isEmpty() ? entry.id : entry.title);
        report.buttons = {{T::removeEntriesButton(found), true}, {ok, false}};
    }
    auto show = showVaultMaintenanceDialog(flow->dialogParent(), std::move(report));
    const int answer = co_await show;
    if (found > 0 && answer == 0 && flow) {
        auto purge = confirmAndPurgeForeignIndexEntries(found);
        co_await purge;
    }
}

QCoro::Task<void> VaultScreensWiring::confirmAndPurgeForeignIndexEntries(int count)
{
    namespace T = maintenance_texts;
    QPointer<HomeVaultFlow> flow = _flow;
    if (!flow)
        co_return;
    VaultMaintenanceDialog::Config confirm;
    confirm.title = T::purgeTitle();
    confirm.text = T::purgeText(count);
    confirm.warningIcon = true;
    confirm.buttons = {{S::tr(QStringLiteral("Cancel"), QStringLiteral("取消"))}, {T::purgeButton(), true, true}};
    auto ask = showVaultMaintenanceDialog(flow->dialogParent(), std::move(confirm));
    if (co_await ask != 1 || !flow)
        co_return;
    const QString ok = S::tr(QStringLiteral("OK"), QStringLiteral("确定"));
    EncryptedRepo* repo = flow->session()->repo();
    std::optional<int> removed;
    QString failure;
    try {
        if (!repo)
            throw VaultError(VaultError::Kind::state, QStringLiteral("No vault is open"));
        auto purge = repo->purgeForeignIndexEntries();
        removed = co_await purge;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!flow)
        co_return;
    if (!removed) {
        auto show = showVaultMaintenanceDialog(flow->dialogParent(), {T::scanResultTitle(), T::scanFailed(failure), {}, false, 420, {{ok, true}}});
        co_await show;
        co_return;
    }
    auto reload = flow->reloadNoteList();
    co_await reload;
    if (!flow)
        co_return;
    auto show = showVaultMaintenanceDialog(flow->dialogParent(), {T::scanResultTitle(), T::purged(*removed), {}, false, 420, {{ok, true}}});
    co_await show;
}

QCoro::Task<void> VaultScreensWiring::cleanRedundantAttachments()
{
    namespace T = maintenance_texts;
    QPointer<HomeVaultFlow> flow = _flow;
    if (!flow || !flow->session()->repo() || flow->session()->state() != VaultSession::State::open)
        co_return;
    VaultMaintenanceDialog::Config confirm;
    confirm.title = T::cleanupTitle();
    confirm.text = T::cleanupText();
    confirm.maxWidth = 400;
    confirm.buttons = {{S::tr(QStringLiteral("Cancel"), QStringLiteral("取消"))}, {T::cleanupButton(), true}};
    auto ask = showVaultMaintenanceDialog(flow->dialogParent(), std::move(confirm));
    if (co_await ask != 1 || !flow || !flow->session()->repo())
        co_return;
    Q_EMIT flow->notice(S::tr(QStringLiteral("Analyzing attachment references..."), QStringLiteral("正在分析附件引用...")));
    std::optional<OrphanCleanupResult> result;
    try {
        auto clean = zn::cleanRedundantAttachments(flow->session()->repo());
        result = co_await clean;
    } catch (const std::exception& e) {
        qCWarning(lcApp) << "attachment clean-up aborted:" << e.what();
    }
    if (!flow)
        co_return;
    Q_EMIT flow->notice(result ? orphanCleanupMessage(*result)
                               : S::tr(QStringLiteral("Cleanup error, aborted"), QStringLiteral("清理出错，已中止")));
}

QCoro::Task<void> VaultScreensWiring::deleteCurrentToTrash()
{
    QPointer<HomeVaultFlow> flow = _flow;
    const std::optional<QString> id = flow ? flow->openNoteId() : std::nullopt;
    if (!id)
        co_return;
    const QString failed = S::tr(QStringLiteral("Failed to move to trash: "), QStringLiteral("移动到回收站失败："));
    auto flush = flow->flushEditor();
    if (co_await flush == PaneFlushStatus::failed) {
        // Trashing a note whose last words were not stored would hide them in the trash.
        if (flow)
            Q_EMIT flow->notice(failed + S::tr(QStringLiteral("the note could not be saved"), QStringLiteral("笔记无法保存")));
        co_return;
    }
    if (!flow)
        co_return;
    try {
        EncryptedRepo* repo = flow->session()->repo();
        if (!repo)
            throw VaultError(VaultError::Kind::state, QStringLiteral("FileService not initialized"));
        auto trash = repo->moveToTrash(*id);
        co_await trash;
        if (!flow)
            co_return;
        if (!(_closeTab && _closeTab(*id)))
            flow->closeNoteIfOpen(*id);
        NoteService::instance().cleanupDebounceState(*id);
        auto reload = flow->reloadNoteList();
        co_await reload;
        if (!flow)
            co_return;
        const QStringList listed = flow->noteList()->displayedIds();
        if (!flow->openNoteId() && !listed.isEmpty()) {
            auto open = flow->openNote(listed.first());
            co_await open;
        }
        if (flow)
            Q_EMIT flow->notice(S::tr(QStringLiteral("Moved to trash"), QStringLiteral("已移到回收站")));
    } catch (const std::exception& e) {
        if (flow)
            Q_EMIT flow->notice(failed + QString::fromUtf8(e.what()));
    }
}

void VaultScreensWiring::addCommands(GlobalCommandHooks& hooks)
{
    QPointer<VaultScreensWiring> self(this);
    hooks.actions.insert(QStringLiteral("vault.switch"), [self] {
        if (self)
            self->showSwitcher();
    });
    hooks.actions.insert(QStringLiteral("vault.create"), [self] {
        if (self)
            self->createFromSwitcher();
    });
}

} // namespace zn
