// Pictures of the vault screens in both themes, for a person to look at; not run by default:
//   tests_widgets --gtest_also_run_disabled_tests --gtest_filter='*VaultScreensSnapshot*'
#include "support/test_support.h"
#include "widgets/vault/create_vault_dialog.h"
#include "widgets/vault/vault_gate_screens.h"
#include "widgets/vault/vault_look.h"

#include "ui_events.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPalette>

using namespace zn;
namespace ui = zn::test::ui;

namespace {

QPalette screensPalette(bool dark)
{
    const VaultLook look = VaultLook::forDark(dark);
    QPalette p;
    p.setColor(QPalette::Window, look.surface);
    p.setColor(QPalette::Base, look.card);
    p.setColor(QPalette::WindowText, look.text);
    p.setColor(QPalette::Text, look.text);
    p.setColor(QPalette::ButtonText, look.text);
    p.setColor(QPalette::Button, look.card);
    p.setColor(QPalette::PlaceholderText, look.muted);
    return p;
}

void snapScreen(QWidget& w, const QString& name)
{
    w.show();
    ui::settle(50);
    ASSERT_TRUE(w.grab().save(QStringLiteral("/tmp/vscreens-") + name + QStringLiteral(".png")));
}

TEST(VaultScreensSnapshot, DISABLED_LightAndDark)
{
    QTemporaryDir tmp;
    const QPalette saved = QApplication::palette();
    for (bool dark : {false, true}) {
        QApplication::setPalette(screensPalette(dark));
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");

        VaultWelcomeScreen::Config intro;
        intro.defaultRoot = tmp.path();
        intro.onOpenExample = [] {};
        intro.onOpenFromHub = [] {};
        VaultWelcomeScreen welcome(intro);
        welcome.resize(560, 620);
        snapScreen(welcome, QStringLiteral("welcome-") + theme);

        VaultWelcomeScreen::Config recent = intro;
        recent.recentVaults = {tmp.path(), QDir::homePath()};
        VaultWelcomeScreen withRecents(recent);
        withRecents.resize(560, 620);
        snapScreen(withRecents, QStringLiteral("welcome-recent-") + theme);

        CreateVaultDialog create(tmp.path());
        ui::keyClicks(create.nameField(), QStringLiteral("Work/"));
        snapScreen(create, QStringLiteral("create-") + theme);

        VaultUnlockConfig u;
        u.vaultName = QStringLiteral("Work Journal");
        u.passwordHint = QStringLiteral("first pet");
        u.hasRecoveryKey = true;
        u.onUseRecoveryKey = [] {};
        u.initialThrottleState = ThrottleState{5, std::chrono::seconds(5)};
        StartupUnlockScreen unlock(u);
        unlock.resize(520, 640);
        snapScreen(unlock, QStringLiteral("unlock-") + theme);
    }
    QApplication::setPalette(saved);
}

} // namespace
