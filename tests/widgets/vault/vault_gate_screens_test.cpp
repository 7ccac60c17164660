#include "widgets/vault/vault_gate_screens.h"

#include "ui_events.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <QCoro/QCoroTimer>

using namespace zn;
namespace ui = zn::test::ui;

namespace {

// Answers after a turn of the event loop, like the real folder and registry reads.
QCoro::Task<std::pair<QString, QStringList>> later(QString root, QStringList recents)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(10);
    co_await timer;
    co_return std::make_pair(root, recents);
}

TEST(VaultGateScreens, GateWaitsForItsDataThenShowsTheWelcomeWithoutBlanks)
{
    QTemporaryDir tmp;
    QString opened;
    VaultWelcomeScreen::Config actions;
    actions.onOpenRecent = [&opened](QString p) { opened = p; };
    const QStringList recents{tmp.path(), QStringLiteral(" ")};
    VaultGate gate(true, [root = tmp.path(), recents] { return later(root, recents); }, actions);
    gate.resize(800, 700);
    gate.show();
    EXPECT_TRUE(gate.isLoading());
    ASSERT_TRUE(ui::waitUntil([&] { return bool(!gate.isLoading()); }));
    EXPECT_FALSE(gate.welcome()->hasHeaderCard()); // the gate draws the brand header itself
    EXPECT_EQ(gate.welcome()->listedVaults(), QStringList{tmp.path()});
    QListWidget* list = gate.welcome()->recentList();
    ui::click(list->viewport(), list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(opened, tmp.path());

    VaultGate explorer(false, [] { return later(QString(), {}); }, actions);
    ASSERT_TRUE(ui::waitUntil([&] { return bool(!explorer.isLoading()); }));
    EXPECT_TRUE(explorer.welcome()->hasHeaderCard());
    EXPECT_EQ(explorer.welcome()->recentList(), nullptr);
}

TEST(VaultGateScreens, SwitchingSplashSaysWhatHappens)
{
    EXPECT_EQ(VaultSwitchingSplash(VaultEnteredKind::switched, QStringLiteral("Work")).loadingText(), QStringLiteral("Switching vault…"));
    EXPECT_EQ(VaultSwitchingSplash(VaultEnteredKind::reopened, std::nullopt).loadingText(), QStringLiteral("Opening vault…"));
    VaultSwitchingSplash labelled(VaultEnteredKind::opened, QStringLiteral("Work"));
    ASSERT_NE(labelled.findChild<QLabel*>(QStringLiteral("vaultLabel")), nullptr);
    EXPECT_EQ(labelled.findChild<QLabel*>(QStringLiteral("vaultLabel"))->text(), QStringLiteral("Work"));
}

TEST(VaultGateScreens, StartupUnlockScreenHandsThePasswordOnAndCancels)
{
    QStringList submitted;
    int cancelled = 0;
    VaultUnlockConfig c;
    c.vaultName = QStringLiteral("Work");
    c.sourceLabel = QStringLiteral("Enter vault password to unlock");
    c.onUnlock = [&submitted](QString pw) { submitted << pw; };
    c.onCancel = [&cancelled] { ++cancelled; };
    StartupUnlockScreen screen(c);
    screen.resize(500, 500);
    screen.show();
    screen.activateWindow();
    ASSERT_TRUE(ui::waitUntil([&] { return bool(screen.form()->passwordField()->hasFocus()); }));
    ui::keyClicks(screen.form()->passwordField(), QStringLiteral("pw"));
    ui::pressEnter(screen.form()->passwordField());
    EXPECT_EQ(submitted, QStringList{QStringLiteral("pw")});
    ui::click(screen.form()->cancelButton());
    EXPECT_EQ(cancelled, 1);
}

} // namespace
