#include "config/settings_service.h"
#include "services/vaults/vault_registry.h"
#include "test_vault.h"
#include "widgets/vault/create_vault_dialog.h"
#include "widgets/vault/folder_browser_dialog.h"
#include "widgets/vault/open_vault_dialog.h"
#include "widgets/vault/vault_unlock_core.h"
#include "widgets/vault/vault_welcome_screen.h"

#include "ui_events.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace zn;
namespace ui = zn::test::ui;

namespace {

struct VaultDialogsTest : ::testing::Test {
    QTemporaryDir tmp;
    std::unique_ptr<SettingsService> settings;
    QByteArray savedHome = qgetenv("HOME");

    void SetUp() override
    {
        SettingsService::Options o;
        o.folder = [this]() -> QString { return tmp.path() + QStringLiteral("/support"); };
        settings = std::make_unique<SettingsService>(o);
        qputenv("HOME", tmp.path().toUtf8());
    }
    void TearDown() override { qputenv("HOME", savedHome); }
    QString at(const QString& rel) const { return tmp.path() + QLatin1Char('/') + rel; }
    QString dir(const QString& rel) const
    {
        QDir().mkpath(at(rel));
        return at(rel);
    }
    template <typename T>
    static T* waitForChild(QWidget* parent)
    {
        T* found = nullptr;
        EXPECT_TRUE(ui::waitUntil([&] { return (found = parent->findChild<T*>()) != nullptr && found->isVisible(); }, 5000));
        return found;
    }
};

TEST_F(VaultDialogsTest, FirstStartCreatesAVaultThatOpensWithItsPassword)
{
    const QString root = dir(QStringLiteral("Documents/DorrikVaults"));
    std::optional<CreateVaultResult> created;
    VaultWelcomeScreen::Config c;
    c.defaultRoot = root;
    c.recentVaults = {QStringLiteral("  "), QString()};
    c.settings = settings.get();
    c.onCreate = [&created](CreateVaultResult r) { created = r; };
    VaultWelcomeScreen welcome(c);
    welcome.show();
    EXPECT_EQ(welcome.recentList(), nullptr); // only blanks: the introduction
    EXPECT_EQ(welcome.createButton()->text(), QStringLiteral("Create a vault to get started"));

    ui::click(welcome.createButton());
    auto* dialog = waitForChild<CreateVaultDialog>(&welcome);
    ASSERT_TRUE(ui::waitUntil([&] { return bool(dialog->knownVaultsLoaded()); }));
    EXPECT_EQ(dialog->pathField()->text(), root + QStringLiteral("/New Vault"));
    ui::keyClicks(dialog->nameField(), QStringLiteral(" Work Journal "));
    EXPECT_EQ(dialog->pathField()->text(), root + QStringLiteral("/Work Journal"));
    ui::click(dialog->createButton());
    ASSERT_TRUE(ui::waitUntil([&] { return bool(created.has_value()); }));
    EXPECT_EQ(*created, (CreateVaultResult{QStringLiteral("Work Journal"), root + QStringLiteral("/Work Journal")}));
    EXPECT_FALSE(QFileInfo::exists(created->path)); // the dialog creates nothing

    // What the host does with the answer: make the vault, then unlock it with the form.
    test::makeVault(created->path, QStringLiteral("s3cret!"));
    QStringList unlocked;
    VaultUnlockConfig u;
    u.vaultName = created->name;
    u.successDelayMs = 0;
    u.onUnlock = [&unlocked](QString pw) { unlocked << pw; };
    const QString path = created->path;
    u.onValidate = [path](QString pw) -> QCoro::Task<std::optional<QString>> {
        auto check = EncryptedRepo::verifyPasswordForVault(path, pw);
        const bool ok = co_await check;
        co_return ok ? std::nullopt : std::optional<QString>(QStringLiteral("Wrong password"));
    };
    VaultUnlockCore form(u);
    form.show();
    ui::keyClicks(form.passwordField(), QStringLiteral("s3cret!"));
    ui::pressEnter(form.passwordField());
    ASSERT_TRUE(ui::waitUntil([&] { return unlocked == QStringList{QStringLiteral("s3cret!")}; }, 20000));
}

TEST_F(VaultDialogsTest, CreateDialogFiltersNameAndChecksFolder)
{
    const QString root = dir(QStringLiteral("Vaults"));
    const QString known = dir(QStringLiteral("Known/deep/V"));
    QDir().mkpath(known + QStringLiteral("/notes"));
    test::runTask(VaultRegistry(settings.get()).addRecent(known));
    CreateVaultDialog dialog(root, settings.get());
    dialog.show();
    ASSERT_TRUE(ui::waitUntil([&] { return bool(dialog.knownVaultsLoaded()); }));

    ui::keyClicks(dialog.nameField(), QStringLiteral("a/"));
    EXPECT_EQ(dialog.nameField()->text(), QStringLiteral("a"));
    EXPECT_TRUE(dialog.nameNoticeShown());
    EXPECT_TRUE(dialog.nameMessage()->text().startsWith(QStringLiteral("Vault name can't contain")));
    ui::keyClicks(dialog.nameField(), QStringLiteral("b"));
    EXPECT_FALSE(dialog.nameNoticeShown());
    EXPECT_EQ(dialog.nameMessage()->text(), QStringLiteral("Give your vault a memorable name"));

    // A name of blanks: the folder falls back and Create refuses.
    dialog.nameField()->clear();
    ui::keyClicks(dialog.nameField(), QStringLiteral("   "));
    EXPECT_EQ(dialog.pathField()->text(), root + QStringLiteral("/New Vault"));
    ui::click(dialog.createButton());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.nameMessage()->text(), QStringLiteral("Please enter vault name"));

    // A registered vault two levels below the typed folder is found.
    dialog.nameField()->clear();
    ui::keyClicks(dialog.nameField(), QStringLiteral("Mine"));
    dialog.pathField()->clear();
    ui::keyClicks(dialog.pathField(), at(QStringLiteral("Known")));
    EXPECT_EQ(dialog.pathMessage()->text(), QStringLiteral("This directory already contains vault \"V\". Cannot create a vault here"));
    ui::click(dialog.createButton());
    EXPECT_TRUE(dialog.isVisible());
    // The folder no longer follows the name once edited; "~" means home.
    dialog.pathField()->clear();
    ui::keyClicks(dialog.pathField(), QStringLiteral("~/Mine "));
    ui::keyClicks(dialog.nameField(), QStringLiteral("2"));
    EXPECT_EQ(dialog.pathField()->text(), QStringLiteral("~/Mine "));
    ui::click(dialog.createButton());
    ASSERT_TRUE(dialog.result().has_value());
    EXPECT_EQ(*dialog.result(), (CreateVaultResult{QStringLiteral("Mine2"), at(QStringLiteral("Mine"))}));
}

TEST_F(VaultDialogsTest, CreateDialogBrowsePicksFolderAndStopsNameFollowing)
{
    const QString root = dir(QStringLiteral("Vaults"));
    const QString place = dir(QStringLiteral("Elsewhere/Here"));
    CreateVaultDialog dialog(root, settings.get());
    dialog.show();
    ui::click(dialog.browseButton());
    auto* browser = waitForChild<FolderBrowserDialog>(&dialog);
    browser->navigateTo(place);
    ASSERT_TRUE(browser->confirmButton()->isEnabled());
    ui::click(browser->confirmButton());
    ASSERT_TRUE(ui::waitUntil([&] { return dialog.pathField()->text() == place; }));
    ui::keyClicks(dialog.nameField(), QStringLiteral("X"));
    EXPECT_EQ(dialog.pathField()->text(), place);
}

TEST_F(VaultDialogsTest, OpenExistingVaultThroughTheFolderBrowser)
{
    const QString vault = at(QStringLiteral("Vaults/Work"));
    test::makeVault(vault, QStringLiteral("pw"));
    const QString current = at(QStringLiteral("Vaults/Current"));
    QDir().mkpath(current + QStringLiteral("/notes"));
    dir(QStringLiteral("Vaults/plain"));

    OpenVaultDialog::Config c;
    c.initialPath = at(QStringLiteral("Vaults"));
    c.currentVaultPath = current + QLatin1Char('/');
    OpenVaultDialog dialog(c);
    dialog.show();
    EXPECT_EQ(dialog.hubButton(), nullptr);
    EXPECT_TRUE(dialog.statusLabel()->text().contains(QStringLiteral("This directory is not a vault")));

    ui::click(dialog.browseButton());
    auto* browser = waitForChild<FolderBrowserDialog>(&dialog);
    EXPECT_EQ(browser->currentPath(), at(QStringLiteral("Vaults")));
    EXPECT_FALSE(browser->confirmButton()->isEnabled());
    EXPECT_EQ(browser->rowButton(QStringLiteral("Current")), nullptr); // the open vault: a label only
    ASSERT_NE(browser->rowButton(QStringLiteral("plain")), nullptr);
    EXPECT_EQ(browser->rowButton(QStringLiteral("plain"))->text(), QStringLiteral("Enter"));
    QPushButton* open = browser->rowButton(QStringLiteral("Work"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), QStringLiteral("Open Vault"));
    ui::click(open);

    ASSERT_TRUE(ui::waitUntil([&] { return dialog.result() == int(QDialog::Accepted); }));
    EXPECT_EQ(dialog.selectedPath(), vault);
}

TEST_F(VaultDialogsTest, OpenDialogStatusAndRecents)
{
    const QString a = at(QStringLiteral("A"));
    test::makeVault(a, QStringLiteral("pw"));
    QDir().mkpath(a + QStringLiteral("/.sync"));
    QFile label(a + QStringLiteral("/.sync/vault.label"));
    ASSERT_TRUE(label.open(QIODevice::WriteOnly));
    label.write("Alpha");
    label.close();
    const QString b = dir(QStringLiteral("B/notes")).chopped(6);

    bool synced = false;
    OpenVaultDialog::Config c;
    c.recentPaths = {a, b};
    c.currentVaultPath = b;
    c.onSyncFromCloud = [&synced] { synced = true; };
    c.onJoinHub = [] {};
    OpenVaultDialog dialog(c);
    dialog.show();
    EXPECT_TRUE(dialog.statusLabel()->text().contains(QStringLiteral("Enter path or click \"Browse\"")));
    ASSERT_NE(dialog.hubButton(), nullptr);

    ui::click(dialog.openButton()); // empty: nothing
    EXPECT_TRUE(dialog.isVisible());

    ui::keyClicks(dialog.pathField(), a + QStringLiteral("/notes"));
    EXPECT_TRUE(dialog.statusLabel()->text().endsWith(QStringLiteral("This is not a vault root. You may want to open \"Alpha\"")));
    ui::click(dialog.openButton());
    EXPECT_TRUE(dialog.isVisible());

    dialog.pathField()->setText(b + QStringLiteral("/"));
    EXPECT_TRUE(dialog.statusLabel()->text().contains(QStringLiteral("This vault is already open")));
    EXPECT_FALSE(dialog.openButton()->isEnabled());

    QListWidget* recents = dialog.recentList();
    ASSERT_EQ(recents->count(), 2);
    EXPECT_TRUE(recents->item(0)->text().startsWith(QStringLiteral("Alpha\n")));
    EXPECT_EQ(recents->item(1)->flags(), Qt::NoItemFlags);
    ui::click(recents->viewport(), recents->visualItemRect(recents->item(0)).center());
    EXPECT_EQ(dialog.pathField()->text(), a);
    EXPECT_TRUE(dialog.statusLabel()->text().contains(QStringLiteral("Directory exists, will open as vault")));

    ui::click(dialog.syncButton());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.selectedPath(), QString());
    ASSERT_TRUE(ui::waitUntil([&] { return bool(synced); }));
}

TEST_F(VaultDialogsTest, FolderBrowserListsSortsAndGuardsVaults)
{
    dir(QStringLiteral("p/Beta"));
    dir(QStringLiteral("p/alpha"));
    dir(QStringLiteral("p/Gamma"));
    QFile f(at(QStringLiteral("files/only.txt")));
    QDir().mkpath(at(QStringLiteral("files")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QDir().mkpath(at(QStringLiteral("v/notes")));
    dir(QStringLiteral("v/inner"));

    FolderBrowserDialog browser({at(QStringLiteral("p")), FolderBrowserMode::browse, std::nullopt});
    browser.show();
    QStringList names;
    for (const QString& p : browser.subFolders())
        names << QFileInfo(p).fileName();
    EXPECT_EQ(names, (QStringList{QStringLiteral("alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")}));
    EXPECT_TRUE(browser.statusLabel()->text().contains(QStringLiteral("Can create a new vault here")));

    browser.navigateTo(at(QStringLiteral("files")));
    EXPECT_TRUE(browser.subFolders().isEmpty());
    EXPECT_FALSE(browser.folderList()->isVisible());

    browser.navigateTo(at(QStringLiteral("v/inner")));
    EXPECT_TRUE(browser.statusLabel()->text().contains(QStringLiteral("This directory is inside vault \"v\"")));
    EXPECT_FALSE(browser.confirmButton()->isEnabled());
    ui::click(browser.upButton());
    ui::click(browser.upButton());
    EXPECT_EQ(browser.currentPath(), tmp.path());
    EXPECT_TRUE(browser.statusLabel()->text().contains(QStringLiteral("This directory already contains vault \"v\"")));

    // The vault row is inert in browse mode: no button, a click does not enter it.
    EXPECT_EQ(browser.rowButton(QStringLiteral("v")), nullptr);

    browser.navigateTo(QStringLiteral("/"));
    EXPECT_EQ(browser.breadcrumbCount(), 1);
    ui::click(browser.upButton());
    EXPECT_EQ(browser.currentPath(), QStringLiteral("/"));

    // New folder: named through its small dialog, listed, not entered; a blank name does nothing.
    browser.navigateTo(at(QStringLiteral("p")));
    ui::click(browser.newFolderButton());
    auto* ask = browser.findChild<QDialog*>(QStringLiteral("newFolderDialog"));
    ASSERT_NE(ask, nullptr);
    ui::keyClicks(ask->findChild<QLineEdit*>(), QStringLiteral("delta"));
    for (QPushButton* b : ask->findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("Create"))
            ui::click(b);
    }
    EXPECT_EQ(browser.currentPath(), at(QStringLiteral("p")));
    EXPECT_TRUE(browser.subFolders().contains(at(QStringLiteral("p/delta"))));
    EXPECT_FALSE(browser.createFolder(QStringLiteral("  ")));
    EXPECT_FALSE(browser.createFolder(QStringLiteral("delta")));
    EXPECT_TRUE(browser.statusLabel()->text().startsWith(QStringLiteral("Failed to create directory: ")));
}

TEST_F(VaultDialogsTest, WelcomeListsRecentVaultsAndRoutesActions)
{
    const QString a = dir(QStringLiteral("A"));
    QString opened;
    int other = 0;
    VaultWelcomeScreen::Config c;
    c.recentVaults = {a, QStringLiteral(" ")};
    c.onOpenRecent = [&opened](QString p) { opened = p; };
    c.onOpenOther = [&other] { ++other; };
    VaultWelcomeScreen welcome(c);
    welcome.show();
    EXPECT_TRUE(welcome.hasHeaderCard());
    EXPECT_EQ(welcome.exampleButton(), nullptr);
    EXPECT_EQ(welcome.hubButton(), nullptr);
    ASSERT_NE(welcome.recentList(), nullptr);
    ASSERT_EQ(welcome.recentList()->count(), 1);
    EXPECT_EQ(welcome.findChild<QLabel*>(QStringLiteral("recentCount"))->text(), QStringLiteral("1"));
    EXPECT_EQ(welcome.recentList()->item(0)->text(), QStringLiteral("A\n") + a);
    QListWidget* list = welcome.recentList();
    ui::click(list->viewport(), list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(opened, a);
    ui::click(welcome.openOtherButton());
    EXPECT_EQ(other, 1);

    // Cancelling the create dialog calls nothing.
    bool created = false;
    c.onCreate = [&created](CreateVaultResult) { created = true; };
    c.onOpenExample = [] {};
    c.embedded = true;
    c.settings = settings.get();
    VaultWelcomeScreen embedded(c);
    embedded.show();
    EXPECT_FALSE(embedded.hasHeaderCard());
    EXPECT_NE(embedded.exampleButton(), nullptr);
    ui::click(embedded.createButton());
    auto* dialog = waitForChild<CreateVaultDialog>(&embedded);
    dialog->reject();
    ASSERT_TRUE(ui::waitUntil([&] { return bool(embedded.findChild<CreateVaultDialog*>() == nullptr); }));
    EXPECT_FALSE(created);
}

} // namespace
