#pragma once
// What every test of the main window needs: a user of its own (HOME and, where asked, the
// XDG folders in a temporary folder), the window shown and active, widgets waited for as a
// user sees them, the password form answered, and a vault created through the gate's own
// dialogs.
#include "main/home_vault_flow.h"
#include "main/main_window.h"
#include "main/notes_app.h"
#include "support/test_support.h"
#include "widgets/dialogs/master_password_dialog.h"
#include "widgets/home/home_page.h"
#include "widgets/home/home_test_support.h"
#include "widgets/library/library_sidebar.h"
#include "widgets/vault/create_vault_dialog.h"
#include "widgets/vault/ui_events.h"
#include "widgets/vault/vault_gate_screens.h"
#include "widgets/vault/vault_unlock_core.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace zn::test::mainwin {

// Key derivation and encryption under the sanitizers on a loaded machine.
inline constexpr int kSlowWait = 30000;

// Points HOME at `root` (and each further variable at root/<NAME>) while it lives.
class UserRedirect {
public:
    explicit UserRedirect(const QString& root, std::initializer_list<const char*> more = {})
    {
        redirect("HOME", root);
        for (const char* var : more)
            redirect(var, root + QLatin1Char('/') + QLatin1String(var));
    }
    ~UserRedirect()
    {
        for (auto it = _saved.rbegin(); it != _saved.rend(); ++it)
            qputenv(it->first, it->second);
    }
    UserRedirect(const UserRedirect&) = delete;
    UserRedirect& operator=(const UserRedirect&) = delete;

private:
    void redirect(const char* var, const QString& dir)
    {
        _saved.emplace_back(var, qgetenv(var));
        QDir().mkpath(dir);
        qputenv(var, dir.toUtf8());
    }
    std::vector<std::pair<const char*, QByteArray>> _saved;
};

// The last visible widget of this type inside `root`, else a visible top-level one.
template <typename T>
T* visibleWidget(QWidget* root)
{
    T* found = nullptr;
    for (T* w : root->findChildren<T*>())
        if (w->isVisible())
            found = w;
    if (!found)
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* w = qobject_cast<T*>(top); w && w->isVisible())
                found = w;
    return found;
}

template <typename T>
T* waitForWidget(QWidget* root, int timeoutMs = kSlowWait)
{
    T* found = nullptr;
    const bool ok = ui::waitUntil([&] { return (found = visibleWidget<T>(root)) != nullptr; }, timeoutMs);
    EXPECT_TRUE(ok) << T::staticMetaObject.className();
    return found;
}

inline std::unique_ptr<MainWindow> startWindow(QSize size = {1100, 720})
{
    auto window = std::make_unique<MainWindow>();
    window->resize(size);
    window->show();
    QApplication::setActiveWindow(window.get());
    return window;
}

// A screenshot under the test artifacts, taken once the screens' cross-fade is over.
inline void saveShot(QWidget* w, const QString& name)
{
    ui::settle(HomePage::kCrossFadeMs + 300);
    EXPECT_TRUE(w->grab().toImage().save(artifactPath(name))) << name.toStdString();
}

// The visible password form of an unlock dialog (not one inside `besides`, the window whose
// own start-up screen may show one too).
inline VaultUnlockCore* waitForUnlockDialog(const QWidget* besides = nullptr, int timeoutMs = kSlowWait)
{
    VaultUnlockCore* form = nullptr;
    ui::waitUntil(
        [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top != besides && top->isVisible())
                    for (auto* f : top->findChildren<VaultUnlockCore*>())
                        if (f->isVisible())
                            form = f;
            return form != nullptr;
        },
        timeoutMs);
    return form;
}

inline void typePasswordAndEnter(VaultUnlockCore* form, const QString& password)
{
    ui::keyClicks(form->passwordField(), password);
    ui::pressEnter(form->passwordField());
}

// From the vault gate: "create", the vault's name, its password twice, until the window
// shows the vault. `beforeCreate` sees the filled-in dialog before it is confirmed.
inline void createVaultThroughGate(MainWindow* window, const QString& name, const QString& password,
                                   const std::function<void(CreateVaultDialog*)>& beforeCreate = {})
{
    HomePage* page = window->notesApp()->homePage();
    ASSERT_TRUE(ui::waitUntil([&] { return page->currentScreen() == HomeScreen::vaultGate; }, kSlowWait));
    auto* gate = qobject_cast<VaultGate*>(page->screenWidget(HomeScreen::vaultGate));
    ASSERT_NE(gate, nullptr);
    ASSERT_TRUE(ui::waitUntil([&] { return !gate->isLoading(); }));
    ui::click(gate->welcome()->createButton());
    auto* create = waitForWidget<CreateVaultDialog>(window);
    ASSERT_NE(create, nullptr);
    ASSERT_TRUE(ui::waitUntil([&] { return bool(create->knownVaultsLoaded()); }));
    create->nameField()->clear();
    ui::keyClicks(create->nameField(), name);
    if (beforeCreate)
        beforeCreate(create);
    ui::click(create->createButton());
    auto* dialog = waitForWidget<MasterPasswordDialog>(window);
    ASSERT_NE(dialog, nullptr);
    ui::keyClicks(dialog->passwordField(), password);
    ui::keyClicks(dialog->confirmField(), password);
    ui::click(dialog->submitButton());
    // A new vault derives its key at full strength more than once.
    ASSERT_TRUE(ui::waitUntil([&] { return page->currentScreen() == HomeScreen::mainContent; }, 2 * kSlowWait));
}

// A main-window test on a user of its own.
struct MainWindowTest : ::testing::Test {
    QTemporaryDir tmp;
    UserRedirect user{tmp.path()};
};

} // namespace zn::test::mainwin
