// The vault session as the main window shows it: a launch that finds the vault's password
// remembered opens it without asking, and a switch whose password is refused keeps the
// open vault as it was.
#include "main/vault/vault_screens_fixture.h"

#include "config/settings_service.h"
#include "core/credential_store.h"
#include "core/in_memory_credential_store.h"
#include "services/session/vault_folder_facts.h"
#include "services/vault/vault_keychain.h"

#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace zn;
namespace ui = zn::test::ui;
using zn::test::vaultscreens::kSlowVault;

namespace {

struct VaultSessionFlowTest : zn::test::vaultscreens::VaultScreensTest {};

TEST_F(VaultSessionFlowTest, ALaunchWithARememberedPasswordOpensTheVaultWithoutAPrompt)
{
    const QString folder = vault(QStringLiteral("Keyring"), QStringLiteral("Pass-Key-7"));
    remember({folder});
    // The real keyring under scripts/with-keyring; elsewhere a store in memory stands in.
    std::shared_ptr<CredentialStore> memory;
    if (qEnvironmentVariableIsEmpty("ZN_SECRET_SERVICE")) {
        memory = std::make_shared<InMemoryCredentialStore>();
        CredentialStore::setInstance(memory);
    }
    const auto dropMemory = qScopeGuard([&memory] {
        if (memory)
            CredentialStore::setInstance(nullptr);
    });
    ASSERT_TRUE(test::runTask(
        SettingsService().saveApp(AppSettings().withVaultUnlockMode(folder, QStringLiteral("trust_device")))));
    test::runTask(VaultKeychain::instance().savePasswordWithFingerprint(folder, vault_folder::fingerprintOf(folder),
                                                                        QStringLiteral("Pass-Key-7")));
    const auto forget = qScopeGuard([&folder] { test::runTask(VaultKeychain::instance().deletePassword(folder)); });

    auto window = startWindow();
    HomePage* page = window->notesApp()->homePage();
    bool prompted = false;
    ASSERT_TRUE(ui::waitUntil(
        [&] {
            prompted = prompted || page->currentScreen() == HomeScreen::startupUnlock
                       || test::mainwin::visibleWidget<VaultUnlockCore>(window.get()) != nullptr;
            return page->currentScreen() == HomeScreen::mainContent;
        },
        kSlowVault));
    EXPECT_FALSE(prompted);
    HomeVaultFlow* flow = window->notesApp()->vaultFlow();
    EXPECT_EQ(flow->session()->vaultPath(), folder);
    EXPECT_TRUE(ui::waitUntil([&] { return flow->noteList()->rowCount() == 1; }, kSlowVault));
}

TEST_F(VaultSessionFlowTest, ARefusedPasswordOnSwitchKeepsTheFirstVaultOpen)
{
    const QString first = vault(QStringLiteral("Home"), QStringLiteral("Pass-Home-1"));
    const QString second = vault(QStringLiteral("Work"), QStringLiteral("Pass-Work-2"));
    remember({first, second});
    auto window = startWindow();
    unlockAtLaunch(window.get(), QStringLiteral("Pass-Home-1"));
    HomePage* page = window->notesApp()->homePage();
    HomeVaultFlow* flow = window->notesApp()->vaultFlow();
    ASSERT_TRUE(ui::waitUntil([&] { return flow->noteList()->rowCount() == 1; }, kSlowVault));
    EncryptedRepo* repo = flow->session()->repo();

    VaultSwitcherSheet* sheet = openSwitcher(window.get());
    ASSERT_NE(sheet, nullptr);
    ui::click(sheet->vaultRows().first());
    VaultUnlockCore* form = test::mainwin::waitForUnlockDialog(window.get(), kSlowVault);
    ASSERT_NE(form, nullptr);
    test::mainwin::typePasswordAndEnter(form, QStringLiteral("Not-The-Key"));
    ASSERT_TRUE(ui::waitUntil([&] { return !form->isValidating() && form->errorLabel()->isVisible(); }, kSlowVault));
    EXPECT_EQ(form->errorLabel()->text(), QStringLiteral("Incorrect password. Please try again."));
    EXPECT_EQ(flow->session()->vaultPath(), first);

    QPointer<QWidget> dialog(form->window());
    ui::click(form->cancelButton());
    ASSERT_TRUE(ui::waitUntil([&] { return !dialog || !dialog->isVisible(); }, kSlowVault));
    ASSERT_TRUE(ui::waitUntil([&] { return !flow->session()->isOpening(); }, kSlowVault));
    EXPECT_EQ(flow->session()->vaultPath(), first);
    EXPECT_EQ(page->currentScreen(), HomeScreen::mainContent);
    EXPECT_EQ(flow->session()->repo(), repo);
    EXPECT_FALSE(repo->isLocked());
    EXPECT_EQ(test::runTask(repo->list()).size(), 1);
    EXPECT_EQ(flow->noteList()->rowCount(), 1);
}

} // namespace
