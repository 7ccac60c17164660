// The vault screens a user reaches from the main window, each on real vaults: the
// recovery-key reset from the start-up unlock screen, the auto-locked panel, the vault
// switcher, copying and moving notes to another vault, and the example library.
#include "main/vault/vault_screens_fixture.h"

#include <gtest/gtest.h>

using namespace zn;
namespace ui = zn::test::ui;
using zn::test::vaultscreens::VaultScreensTest;
using zn::test::vaultscreens::kSlowVault;

namespace {

TEST_F(VaultScreensTest, RecoveryKeyOnTheStartupScreenResetsThePasswordAndOpensTheVault)
{
    const QString folder = vault(QStringLiteral("Ledger"), QStringLiteral("Old-Pass-1"));
    const QString recoveryKey = test::runTask(openRepo(folder, QStringLiteral("Old-Pass-1"))->setupRecoveryKey());
    remember({folder});

    auto window = startWindow();
    HomePage* page = window->notesApp()->homePage();
    ASSERT_TRUE(ui::waitUntil([&] { return page->currentScreen() == HomeScreen::startupUnlock; }, kSlowVault));
    auto* form = waitForWidget<VaultUnlockCore>(window.get());
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->recoveryKeyButton(), nullptr);
    ui::click(form->recoveryKeyButton());

    auto* dialog = waitForWidget<RecoveryKeyInputDialog>(window.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->verifyButton()->isEnabled());
    // A wrong letter fails the checksum; the key typed with spaces instead of dashes passes.
    QString typo = recoveryKey;
    typo[0] = typo[0] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    dialog->keyField()->setPlainText(typo);
    EXPECT_TRUE(dialog->statusLabel()->text().contains(QStringLiteral("mismatch")));
    EXPECT_FALSE(dialog->verifyButton()->isEnabled());
    dialog->keyField()->setPlainText(QString(recoveryKey).replace(QLatin1Char('-'), QLatin1Char(' ')));
    EXPECT_TRUE(dialog->statusLabel()->text().contains(QStringLiteral("valid")));
    saveShot(dialog, QStringLiteral("vault_recovery_key_dialog.png"));
    ui::click(dialog->verifyButton());

    auto* newPassword = waitForWidget<MasterPasswordDialog>(window.get());
    ASSERT_NE(newPassword, nullptr);
    ui::keyClicks(newPassword->passwordField(), QStringLiteral("New-Pass-2024"));
    ui::keyClicks(newPassword->confirmField(), QStringLiteral("New-Pass-2024"));
    ui::click(newPassword->submitButton());

    auto* newKey = waitForWidget<RecoveryKeySetupDialog>(window.get());
    ASSERT_NE(newKey, nullptr);
    EXPECT_EQ(newKey->laterButton(), nullptr); // mandatory after a reset
    EXPECT_FALSE(newKey->okButton()->isEnabled());
    EXPECT_NE(newKey->keyLabel()->text(), recoveryKey);
    saveShot(newKey, QStringLiteral("vault_recovery_key_new.png"));
    newKey->acknowledgement()->setChecked(true);
    ui::click(newKey->okButton());

    // The vault opens with the new password, without asking again.
    ASSERT_TRUE(ui::waitUntil([&] { return page->currentScreen() == HomeScreen::mainContent; }, kSlowVault));
    HomeVaultFlow* flow = window->notesApp()->vaultFlow();
    ASSERT_TRUE(ui::waitUntil([&] { return flow->noteList()->rowCount() == 1; }, kSlowVault));
    EXPECT_TRUE(test::runTask(EncryptedRepo::verifyPasswordForVault(folder, QStringLiteral("New-Pass-2024"))));
    EXPECT_FALSE(test::runTask(EncryptedRepo::verifyPasswordForVault(folder, QStringLiteral("Old-Pass-1"))));
}

TEST_F(VaultScreensTest, WrongRecoveryKeysAreCountedAndSlowedDown)
{
    const QString folder = vault(QStringLiteral("Keys"), QStringLiteral("Pass-One-1"));
    auto repo = openRepo(folder, QStringLiteral("Pass-One-1"));
    test::runTask(repo->setupRecoveryKey());
    const QString other = RecoveryKey::encode(RecoveryKey::generate()); // valid form, wrong key
    UnlockThrottle throttle(UnlockThrottle::Options{tmp.path() + QStringLiteral("/throttle.json"), nullptr, {}});
    RecoveryKeyInputDialog dialog(folder, repo.get(), &throttle);
    dialog.show();
    for (int i = 1; i <= 5; ++i) {
        dialog.keyField()->setPlainText(other);
        ui::click(dialog.verifyButton());
        ASSERT_TRUE(ui::waitUntil([&] { return !dialog.isBusy() && dialog.failureCount() == i; }, kSlowVault));
    }
    EXPECT_EQ(dialog.errorLabel()->text(), QStringLiteral("Incorrect password. Please try again."));
    EXPECT_FALSE(dialog.verifyButton()->isEnabled());
    EXPECT_TRUE(dialog.verifyButton()->text().startsWith(QStringLiteral("Please wait")));
    // The count survives: a dialog opened later starts where this one stopped, apart from
    // the vault's password failures.
    RecoveryKeyInputDialog later(folder, repo.get(), &throttle);
    EXPECT_EQ(later.failureCount(), 5);
    EXPECT_EQ(throttle.stateNow(folder).failCount, 0);
}

TEST_F(VaultScreensTest, AutoLockShowsTheLockedPanelWipesTheKeyAndUnlocksAgain)
{
    const QString folder = vault(QStringLiteral("Diary"), QStringLiteral("Pass-Diary-9"));
    remember({folder});
    auto window = startWindow();
    unlockAtLaunch(window.get(), QStringLiteral("Pass-Diary-9"));
    HomePage* page = window->notesApp()->homePage();
    HomeVaultFlow* flow = window->notesApp()->vaultFlow();
    ASSERT_TRUE(ui::waitUntil([&] { return flow->noteList()->rowCount() == 1; }, kSlowVault));
    EncryptedRepo* repo = flow->session()->repo();

    ASSERT_TRUE(test::runTask(flow->screens()->lockNow()));
    ASSERT_TRUE(ui::waitUntil([&] { return page->currentScreen() == HomeScreen::autoLocked; }, kSlowVault));
    EXPECT_TRUE(repo->isLocked());
    EXPECT_THROW(test::runTask(repo->list()), VaultError);
    EXPECT_EQ(flow->noteList()->rowCount(), 0);
    EXPECT_TRUE(page->hooks().isAutoLocked());
    auto* panel = qobject_cast<AutoLockedPanel*>(page->screenWidget(HomeScreen::autoLocked));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("autoLockedVault"))->text(), QStringLiteral("My Notes")); // the label the launch gave it
    saveShot(window.get(), QStringLiteral("vault_auto_locked.png"));

    ui::click(panel->unlockButton());
    answerUnlockDialog(window.get(), QStringLiteral("Pass-Diary-9"));
    ASSERT_TRUE(ui::waitUntil([&] { return page->currentScreen() == HomeScreen::mainContent; }, kSlowVault));
    EXPECT_FALSE(repo->isLocked());
    ASSERT_TRUE(ui::waitUntil([&] { return flow->noteList()->rowCount() == 1; }, kSlowVault));
}

TEST_F(VaultScreensTest, SwitcherSheetSwitchesToAnotherVaultAndBack)
{
    const QString first = vault(QStringLiteral("Home"), QStringLiteral("Pass-Home-1"));
    const QString second = vault(QStringLiteral("Work"), QStringLiteral("Pass-Work-2"));
    remember({first, second});
    auto window = startWindow();
    unlockAtLaunch(window.get(), QStringLiteral("Pass-Home-1"));
    HomePage* page = window->notesApp()->homePage();
    HomeVaultFlow* flow = window->notesApp()->vaultFlow();

    const auto openSwitcher = [&] {
        page->hooks().commands.actions.value(QStringLiteral("vault.switch"))();
        auto* sheet = waitForWidget<VaultSwitcherSheet>(window.get());
        // A row can only be clicked once the sheet's list is laid out.
        EXPECT_TRUE(ui::waitUntil([&] {
            return sheet && !sheet->vaultRows().isEmpty() && sheet->vaultRows().first()->isVisible()
                   && !sheet->vaultRows().first()->rect().isEmpty();
        }));
        return sheet;
    };
    VaultSwitcherSheet* sheet = openSwitcher();
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(sheet->currentCard(), nullptr);
    ASSERT_EQ(sheet->vaultRows().size(), 1); // the open vault is not offered again
    saveShot(sheet, QStringLiteral("vault_switcher_sheet.png"));
    ui::click(sheet->vaultRows().first());
    answerUnlockDialog(window.get(), QStringLiteral("Pass-Work-2"));
    ASSERT_TRUE(ui::waitUntil([&] { return flow->session()->vaultPath() == second && page->currentScreen() == HomeScreen::mainContent; }, kSlowVault));

    // And back to the first one.
    sheet = openSwitcher();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->vaultRows().size(), 1);
    ui::click(sheet->vaultRows().first());
    answerUnlockDialog(window.get(), QStringLiteral("Pass-Home-1"));
    ASSERT_TRUE(ui::waitUntil([&] { return flow->session()->vaultPath() == first && page->currentScreen() == HomeScreen::mainContent; }, kSlowVault));

    ASSERT_TRUE(ui::waitUntil([&] { return flow->noteList()->rowCount() == 1; }, kSlowVault));
}

TEST_F(VaultScreensTest, NotesAreCopiedAndMovedToAnotherVaultAndAProtectedOneKeepsItsPassword)
{
    const QString source = vault(QStringLiteral("Source"), QStringLiteral("Pass-Src-1"));
    const QString target = vault(QStringLiteral("Target"), QStringLiteral("Pass-Dst-2"));
    QString secretId;
    QString firstId;
    {
        auto repo = openRepo(source, QStringLiteral("Pass-Src-1"));
        firstId = test::runTask(repo->list()).first()->id;
        secretId = test::runTask(repo->create(QStringLiteral("note"), {}, QStringLiteral("Secret plans")))->id;
        test::runTask(repo->setNotePassword(secretId, QStringLiteral("np-garden")));
    }
    remember({source, target});
    auto window = startWindow();
    unlockAtLaunch(window.get(), QStringLiteral("Pass-Src-1"));
    HomeVaultFlow* flow = window->notesApp()->vaultFlow();
    ASSERT_TRUE(ui::waitUntil([&] { return flow->noteList()->rowCount() == 2; }, kSlowVault));

    // Copy the protected note: its own password first, then the target and its password.
    chooseFromNoteMenu(window.get(), flow, secretId, QStringLiteral("copy_to_vault"));
    auto* notePassword = waitForWidget<MasterPasswordDialog>(window.get());
    ASSERT_NE(notePassword, nullptr);
    ui::keyClicks(notePassword->passwordField(), QStringLiteral("np-garden"));
    ui::click(notePassword->submitButton());
    auto* picker = waitForWidget<VaultPickerDialog>(window.get());
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->candidateList()->count(), 1);
    picker->select(0);
    ui::keyClicks(picker->passwordField(), QStringLiteral("wrong"));
    ui::click(picker->confirmButton());
    ASSERT_TRUE(ui::waitUntil([&] { return picker->passwordError()->text() == QStringLiteral("Wrong vault password"); }, kSlowVault));
    saveShot(picker, QStringLiteral("vault_picker_wrong_password.png"));
    picker->passwordField()->clear();
    ui::keyClicks(picker->passwordField(), QStringLiteral("Pass-Dst-2"));
    ui::click(picker->confirmButton());

    const auto targetTitles = [&] {
        QStringList titles;
        for (const auto& r : test::runTask(openRepo(target, QStringLiteral("Pass-Dst-2"))->list()))
            titles.append(r->title);
        return titles;
    };
    ASSERT_TRUE(ui::waitUntil([&] { return targetTitles().contains(QStringLiteral("Secret plans")); }, kSlowVault));
    EXPECT_EQ(flow->noteList()->rowCount(), 2); // a copy leaves the note here
    {
        auto repo = openRepo(target, QStringLiteral("Pass-Dst-2"));
        EncryptedRepo::RecordPtr copy;
        for (const auto& r : test::runTask(repo->list()))
            if (r->title == QStringLiteral("Secret plans"))
                copy = r;
        ASSERT_TRUE(copy);
        EXPECT_NE(copy->id, secretId);
        EXPECT_TRUE(copy->hasNp);
        // Opened there with its own password, and only with it.
        const auto read = test::runTask(repo->readPrimaryJson(copy->id, QStringLiteral("np-garden")));
        EXPECT_TRUE(read.has_value());
        bool refused = false;
        try {
            refused = !test::runTask(repo->readPrimaryJson(copy->id)).has_value();
        } catch (const std::exception&) {
            refused = true;
        }
        EXPECT_TRUE(refused);
    }

    // Move the other note: it leaves this vault's list and arrives in the target.
    chooseFromNoteMenu(window.get(), flow, firstId, QStringLiteral("move_to_vault"));
    picker = waitForWidget<VaultPickerDialog>(window.get());
    ASSERT_NE(picker, nullptr);
    picker->select(0);
    EXPECT_FALSE(picker->preserveDateBox()->isEnabled()); // a move always keeps the date
    ui::keyClicks(picker->passwordField(), QStringLiteral("Pass-Dst-2"));
    ui::pressEnter(picker->passwordField());
    ASSERT_TRUE(ui::waitUntil([&] { return flow->noteList()->rowCount() == 1; }, kSlowVault));
    EXPECT_EQ(flow->noteList()->displayedIds(), QStringList{secretId});
    EXPECT_EQ(targetTitles().count(QStringLiteral("First")), 2); // the target's own and the moved one
}

TEST_F(VaultScreensTest, ExampleLibraryInstallsUnderAPasswordTheUserChoosesAndOpens)
{
    if (!DemoVaultInstaller::isAvailable())
        GTEST_SKIP() << "no example library in this build";
    auto window = startWindow();
    HomePage* page = window->notesApp()->homePage();
    ASSERT_TRUE(ui::waitUntil([&] { return page->currentScreen() == HomeScreen::vaultGate; }, kSlowVault));
    auto* gate = qobject_cast<VaultGate*>(page->screenWidget(HomeScreen::vaultGate));
    ASSERT_NE(gate, nullptr);
    ASSERT_TRUE(ui::waitUntil([&] { return !gate->isLoading(); }));
    ASSERT_NE(gate->welcome()->exampleButton(), nullptr);
    ui::click(gate->welcome()->exampleButton());

    auto* password = waitForWidget<MasterPasswordDialog>(window.get());
    ASSERT_NE(password, nullptr);
    ui::keyClicks(password->passwordField(), QStringLiteral("Mine-Not-Yours-5"));
    ui::keyClicks(password->confirmField(), QStringLiteral("Mine-Not-Yours-5"));
    ui::click(password->submitButton());

    ASSERT_TRUE(ui::waitUntil([&] { return page->currentScreen() == HomeScreen::mainContent; }, kSlowVault));
    HomeVaultFlow* flow = window->notesApp()->vaultFlow();
    const QString folder = tmp.path() + QStringLiteral("/Documents/Zindle Examples");
    EXPECT_EQ(flow->session()->vaultPath(), folder);
    EXPECT_TRUE(DemoVaultInstaller::isInstalledDemo(folder));
    ASSERT_TRUE(ui::waitUntil([&] { return flow->noteList()->rowCount() > 0; }, kSlowVault));
    EXPECT_TRUE(test::runTask(EncryptedRepo::verifyPasswordForVault(folder, QStringLiteral("Mine-Not-Yours-5"))));
    saveShot(window.get(), QStringLiteral("vault_example_library.png"));
}

} // namespace

namespace {

TEST_F(VaultScreensTest, ForeignIndexEntriesAreReportedAndPurgedAfterConfirmation)
{
    const QString folder = vault(QStringLiteral("Synced"), QStringLiteral("Pass-Sync-3"));
    remember({folder});
    auto window = startWindow();
    unlockAtLaunch(window.get(), QStringLiteral("Pass-Sync-3"));
    HomeVaultFlow* flow = window->notesApp()->vaultFlow();
    EncryptedRepo* repo = flow->session()->repo();
    IndexRecord stray;
    stray.id = QStringLiteral("strayfromelsewhere");
    stray.title = QStringLiteral("Not ours");
    stray.wraps = nlohmann::ordered_json{{"mk", {{"ct", "AAAA"}, {"nonce", "AAAAAAAAAAAAAAAA"}, {"mac", "AAAA"}}}};
    repo->insertIndexRecord(stray);
    test::runTask(repo->saveIndexPublic());

    flow->screens()->diagnoseForeignIndexEntries();
    auto* report = waitForWidget<VaultMaintenanceDialog>(window.get());
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->findChild<QLabel*>(QStringLiteral("maintenanceLines"))->text(), QStringLiteral("• Not ours"));
    ASSERT_EQ(report->buttons().size(), 2);
    EXPECT_EQ(report->buttons()[0]->text(), QStringLiteral("Remove These Entries (1)"));
    saveShot(report, QStringLiteral("vault_foreign_entries.png"));
    ui::click(report->buttons()[0]);
    VaultMaintenanceDialog* confirm = nullptr;
    ASSERT_TRUE(ui::waitUntil([&] { return (confirm = waitForWidget<VaultMaintenanceDialog>(window.get())) != report && confirm; }, kSlowVault));
    ASSERT_EQ(confirm->buttons().size(), 2);
    ui::click(confirm->buttons()[1]);
    VaultMaintenanceDialog* done = nullptr;
    ASSERT_TRUE(ui::waitUntil(
        [&] {
            done = waitForWidget<VaultMaintenanceDialog>(window.get());
            return done && done != confirm && done->findChild<QLabel*>(QStringLiteral("maintenanceText"))->text().startsWith(QStringLiteral("Removed 1"));
        },
        kSlowVault));
    QPointer<VaultMaintenanceDialog> last(done);
    ui::click(done->buttons()[0]);
    EXPECT_TRUE(ui::waitUntil([&] { return !last; }, kSlowVault)); // the check has ended
    EXPECT_FALSE(test::runTask(repo->hasIndexRecord(stray.id)));
    EXPECT_EQ(test::runTask(repo->list()).size(), 1); // the vault's own note stays
}

TEST_F(VaultScreensTest, RedundantAttachmentsMoveToTheTrashAndReferencedOnesStay)
{
    const QString folder = vault(QStringLiteral("Clips"), QStringLiteral("Pass-Clip-4"));
    remember({folder});
    auto window = startWindow();
    unlockAtLaunch(window.get(), QStringLiteral("Pass-Clip-4"));
    HomeVaultFlow* flow = window->notesApp()->vaultFlow();
    QStringList notices;
    QObject::connect(flow, &HomeVaultFlow::notice, flow, [&notices](const QString& text) { notices.append(text); });
    EncryptedRepo* repo = flow->session()->repo();
    const QString id = test::runTask(repo->list()).first()->id;
    test::runTask(repo->saveAttachment(QByteArray(2000, 'k'), id, QStringLiteral("keep.png")));
    test::runTask(repo->saveAttachment(QByteArray(3000, 's'), id, QStringLiteral("stale.png")));
    auto json = test::runTask(repo->readPrimaryJson(id));
    ASSERT_TRUE(json.has_value());
    (*json)["resources"] = {{"attachments", {"keep.png"}}};
    test::runTask(repo->writePrimaryJson(id, *json));

    flow->screens()->cleanRedundantAttachments();
    auto* confirm = waitForWidget<VaultMaintenanceDialog>(window.get());
    ASSERT_NE(confirm, nullptr);
    ui::click(confirm->buttons()[1]);
    ASSERT_TRUE(ui::waitUntil([&] { return !notices.isEmpty() && notices.last().startsWith(QStringLiteral("Cleanup complete")); }, kSlowVault))
        << notices.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(notices.last().startsWith(QStringLiteral("Cleanup complete: removed 1 files"))) << notices.last().toStdString();
    const QStringList names = test::runTask(repo->listAttachmentNames(id));
    EXPECT_TRUE(names.contains(QStringLiteral("keep.png")));
    EXPECT_FALSE(names.contains(QStringLiteral("stale.png")));
    const QStringList orphans = QDir(folder + QStringLiteral("/.trash/orphans")).entryList(QDir::Files);
    ASSERT_EQ(orphans.size(), 1);
    EXPECT_TRUE(orphans.first().startsWith(id + QStringLiteral("_stale.png.enc."))) << orphans.first().toStdString();
}

} // namespace

namespace {

TEST_F(VaultScreensTest, TrashingTheCurrentNoteMakesTheFirstListedNoteCurrent)
{
    const QString folder = vault(QStringLiteral("Desk"), QStringLiteral("Pass-Desk-5"));
    QString secondId;
    {
        auto repo = openRepo(folder, QStringLiteral("Pass-Desk-5"));
        secondId = test::runTask(repo->create(QStringLiteral("note"), {}, QStringLiteral("Second")))->id;
    }
    remember({folder});
    auto window = startWindow();
    unlockAtLaunch(window.get(), QStringLiteral("Pass-Desk-5"));
    HomeVaultFlow* flow = window->notesApp()->vaultFlow();
    QStringList notices;
    QObject::connect(flow, &HomeVaultFlow::notice, flow, [&notices](const QString& text) { notices.append(text); });
    ASSERT_TRUE(ui::waitUntil([&] { return flow->noteList()->rowCount() == 2; }, kSlowVault));
    test::runTask(flow->openNote(secondId));
    ASSERT_EQ(flow->openNoteId(), secondId);

    test::runTask(flow->screens()->deleteCurrentToTrash());
    EXPECT_EQ(flow->noteList()->rowCount(), 1);
    const QString remaining = flow->noteList()->displayedIds().value(0);
    EXPECT_NE(remaining, secondId);
    EXPECT_EQ(flow->openNoteId(), remaining);
    EXPECT_TRUE(notices.contains(QStringLiteral("Moved to trash")));
    const auto trashed = test::runTask(flow->session()->repo()->listTrash());
    ASSERT_EQ(trashed.size(), 1);
    EXPECT_EQ(trashed.first()->id, secondId);
}

} // namespace
