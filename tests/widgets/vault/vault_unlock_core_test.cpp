#include "widgets/vault/vault_unlock_core.h"
#include "test_vault.h"

#include "ui_events.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace zn;
namespace ui = zn::test::ui;
using namespace std::chrono_literals;

namespace {

struct UnlockFormTest : ::testing::Test {
    QTemporaryDir tmp;
    QString root;
    QStringList unlocked;
    int validations = 0;

    void SetUp() override { root = tmp.path() + QStringLiteral("/vault"); }

    VaultUnlockConfig config(std::optional<ThrottleState> throttle = std::nullopt)
    {
        VaultUnlockConfig c;
        c.vaultName = QStringLiteral("Work");
        c.passwordHint = QStringLiteral("pet's name");
        c.initialThrottleState = throttle;
        c.cooldownTickMs = 20;
        c.successDelayMs = 10;
        c.onUnlock = [this](QString pw) { unlocked << pw; };
        c.onValidate = [this](QString pw) -> QCoro::Task<std::optional<QString>> {
            ++validations;
            auto check = EncryptedRepo::verifyPasswordForVault(root, pw);
            const bool ok = co_await check;
            co_return ok ? std::nullopt : std::optional<QString>(QStringLiteral("Wrong password"));
        };
        return c;
    }
    static void type(VaultUnlockCore& form, const QString& text)
    {
        form.passwordField()->clear();
        ui::keyClicks(form.passwordField(), text);
        ui::pressEnter(form.passwordField());
    }
    static void waitIdle(VaultUnlockCore& form)
    {
        ASSERT_TRUE(ui::waitUntil([&] { return bool(!form.isValidating()); }, 20000));
    }
};

TEST_F(UnlockFormTest, WrongPasswordsCountCoolDownAndRightOneUnlocks)
{
    test::makeVault(root, QStringLiteral("right pw"));
    VaultUnlockCore form(config());
    form.show();

    type(form, QStringLiteral("nope"));
    waitIdle(form);
    EXPECT_EQ(form.errorLabel()->text(), QStringLiteral("Wrong password"));
    EXPECT_TRUE(form.passwordField()->text().isEmpty());
    EXPECT_FALSE(form.hintLabel()->isVisible());
    EXPECT_TRUE(form.unlockButton()->isEnabled());

    type(form, QStringLiteral("nope"));
    waitIdle(form);
    type(form, QStringLiteral("nope"));
    waitIdle(form);
    EXPECT_EQ(form.errorLabel()->text(), QStringLiteral("Incorrect password. Check input method and Caps Lock."));
    EXPECT_TRUE(form.hintLabel()->isVisible());
    EXPECT_EQ(form.hintLabel()->text(), QStringLiteral("Password Hint: pet's name"));
    EXPECT_EQ(form.cooldownSeconds(), 0);

    type(form, QStringLiteral("nope"));
    waitIdle(form);
    type(form, QStringLiteral("nope"));
    waitIdle(form);
    EXPECT_EQ(form.failCount(), 5);
    EXPECT_EQ(form.cooldownSeconds(), 5);
    EXPECT_EQ(form.unlockButton()->text(), QStringLiteral("Please wait 5 seconds"));
    EXPECT_FALSE(form.unlockButton()->isEnabled());
    // During the wait typing works, Enter does nothing, Cancel stays usable.
    const int before = validations;
    type(form, QStringLiteral("right pw"));
    EXPECT_EQ(validations, before);
    EXPECT_EQ(form.passwordField()->text(), QStringLiteral("right pw"));
    EXPECT_TRUE(form.cancelButton()->isEnabled());

    ASSERT_TRUE(ui::waitUntil([&] { return form.cooldownSeconds() == 0; }));
    EXPECT_EQ(form.unlockButton()->text(), QStringLiteral("Unlock"));
    ui::click(form.unlockButton());
    waitIdle(form);
    EXPECT_TRUE(form.isSucceeded());
    ASSERT_TRUE(ui::waitUntil([&] { return unlocked == QStringList{QStringLiteral("right pw")}; }));
    EXPECT_TRUE(form.passwordField()->isReadOnly());
    EXPECT_FALSE(form.cancelButton()->isEnabled());
}

TEST_F(UnlockFormTest, PersistedThrottleContinuesAndLongCooldownFromTenth)
{
    test::makeVault(root, QStringLiteral("right pw"));
    VaultUnlockCore form(config(ThrottleState{7, 3400ms}));
    form.show();
    EXPECT_EQ(form.cooldownSeconds(), 3);
    EXPECT_EQ(form.unlockButton()->text(), QStringLiteral("Please wait 3 seconds"));
    ASSERT_TRUE(ui::waitUntil([&] { return form.cooldownSeconds() == 0; }));

    type(form, QStringLiteral("x"));
    waitIdle(form);
    EXPECT_EQ(form.failCount(), 8);
    EXPECT_EQ(form.errorLabel()->text(), QStringLiteral("Incorrect password. Check input method and Caps Lock."));
    EXPECT_EQ(form.cooldownSeconds(), 5);

    ASSERT_TRUE(ui::waitUntil([&] { return form.cooldownSeconds() == 0; }));
    type(form, QStringLiteral("x"));
    waitIdle(form);
    ASSERT_TRUE(ui::waitUntil([&] { return form.cooldownSeconds() == 0; }));
    type(form, QStringLiteral("x"));
    waitIdle(form);
    EXPECT_EQ(form.failCount(), 10);
    EXPECT_EQ(form.cooldownSeconds(), 30);
    EXPECT_TRUE(unlocked.isEmpty());

    // A wait under one second starts nothing.
    VaultUnlockCore fresh(config(ThrottleState{2, 900ms}));
    EXPECT_EQ(fresh.cooldownSeconds(), 0);
    EXPECT_TRUE(fresh.unlockButton()->isEnabled());
}

TEST_F(UnlockFormTest, EmptyFieldValidatorErrorsAndNoValidator)
{
    auto c = config();
    c.onValidate = [this](QString) -> QCoro::Task<std::optional<QString>> {
        ++validations;
        throw std::runtime_error("vault folder unreadable");
        co_return std::nullopt;
    };
    VaultUnlockCore form(c);
    form.show();
    ui::pressEnter(form.passwordField());
    EXPECT_EQ(form.errorLabel()->text(), QStringLiteral("Please enter vault password"));
    EXPECT_EQ(validations, 0);

    type(form, QStringLiteral("  "));
    waitIdle(form);
    EXPECT_EQ(validations, 1); // blanks are a password
    EXPECT_EQ(form.errorLabel()->text(), QStringLiteral("vault folder unreadable"));
    EXPECT_EQ(form.failCount(), 0);
    EXPECT_EQ(form.passwordField()->text(), QStringLiteral("  "));
    // Typing clears the error.
    ui::keyClicks(form.passwordField(), QStringLiteral("a"));
    EXPECT_FALSE(form.errorLabel()->isVisible());

    auto direct = config();
    direct.onValidate = nullptr;
    VaultUnlockCore plain(direct);
    plain.show();
    type(plain, QStringLiteral("pw "));
    EXPECT_EQ(unlocked, QStringList{QStringLiteral("pw ")});
    EXPECT_FALSE(plain.isSucceeded());
}

TEST_F(UnlockFormTest, RecoveryKeyButtonNeedsFlagAndActionAndCancelReachesHost)
{
    int recovery = 0, cancelled = 0;
    auto c = config();
    c.onCancel = [&cancelled] { ++cancelled; };
    c.onUseRecoveryKey = [&recovery] { ++recovery; };
    EXPECT_EQ(VaultUnlockCore(c).recoveryKeyButton(), nullptr);
    c.hasRecoveryKey = true;
    VaultUnlockCore form(c);
    ASSERT_NE(form.recoveryKeyButton(), nullptr);
    EXPECT_EQ(form.recoveryKeyButton()->text(), QStringLiteral("Enter Recovery Key"));
    ui::click(form.recoveryKeyButton());
    ui::click(form.cancelButton());
    EXPECT_EQ(recovery, 1);
    EXPECT_EQ(cancelled, 1);
    c.onUseRecoveryKey = nullptr;
    EXPECT_EQ(VaultUnlockCore(c).recoveryKeyButton(), nullptr);
}

TEST_F(UnlockFormTest, CapsLockWarningFollowsTypedLetters)
{
    VaultUnlockCore form(config());
    form.show();
    ui::keyClicks(form.passwordField(), QStringLiteral("A"));
    EXPECT_TRUE(form.capsLockLabel()->isVisible());
    ui::keyClicks(form.passwordField(), QStringLiteral("A"), Qt::ShiftModifier);
    EXPECT_FALSE(form.capsLockLabel()->isVisible());
}

} // namespace
