#include "widgets/dialogs/master_password_dialog.h"

#include "../vault/test_vault.h"
#include "../vault/ui_events.h"
#include "l10n/s.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <stdexcept>

using namespace zn;
namespace ui = zn::test::ui;
using namespace std::chrono_literals;

namespace {

using Mode = MasterPasswordMode;

QCoro::Task<std::optional<QString>> checkAgainstVault(QString root, QString password)
{
    QCoro::Task<bool> check = EncryptedRepo::verifyPasswordForVault(root, password);
    const bool ok = co_await check;
    co_return ok ? std::nullopt : std::optional<QString>(QStringLiteral("Incorrect password. Please try again."));
}

QCoro::Task<std::optional<QString>> alwaysReject(QString)
{
    co_return QStringLiteral("Nope");
}

QCoro::Task<std::optional<QString>> alwaysThrow(QString)
{
    throw std::runtime_error("Vault folder is gone");
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> accept(QString)
{
    co_return std::nullopt;
}

// Accepts after a pause, counting its calls.
QCoro::Task<std::optional<QString>> slowAccept(int* calls, QString)
{
    ++*calls;
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(150);
    co_await timer;
    co_return std::nullopt;
}

void typeInto(QLineEdit* field, const QString& text)
{
    field->setFocus();
    ui::keyClicks(field, text);
}

void waitIdle(MasterPasswordDialog& d)
{
    ASSERT_TRUE(ui::waitUntil([&] { return !d.isVerifying(); }, 20000));
}

bool closed(const MasterPasswordDialog& d) { return !d.isVisible(); }

// Focus is only reported inside the active window.
void showActive(MasterPasswordDialog& d)
{
    d.show();
    d.activateWindow();
    ASSERT_TRUE(ui::waitUntil([&] { return d.isActiveWindow(); }));
}


} // namespace

TEST(PasswordStrengthTest, FollowsLengthAndAsciiClasses)
{
    const struct { const char* password; PasswordStrength expected; } cases[] = {
        {"abcdefg", PasswordStrength::weak},           // 7 of anything
        {"1234567", PasswordStrength::weak},
        {"abcdefgh", PasswordStrength::medium},        // 8 letters
        {"abcdefghijkl", PasswordStrength::medium},    // 12 letters, no digit
        {"abcdefghi12", PasswordStrength::medium},     // 11 with both
        {"abcdefghij12", PasswordStrength::strong},    // 12 with both
        {"!@#$%^&*()!@#$%^&*()", PasswordStrength::weak}, // symbols only
        {"密码密码密码密码密码密码", PasswordStrength::weak}, // letters outside ASCII
    };
    for (const auto& c : cases)
        EXPECT_EQ(MasterPasswordDialog::calculateStrength(QString::fromUtf8(c.password)), c.expected) << c.password;
}

TEST(HintSimilarityTest, CatchesHintsThatGiveThePasswordAway)
{
    const struct { const char* password; const char* hint; bool similar; } cases[] = {
        {"abc", "abc", true},                  // equal, however short
        {"abc", "  abc  ", true},              // trimmed first
        {"abcdef", "bcd", false},              // 3 characters inside: too short to count
        {"abcdef", "bcde", true},              // 4 characters inside
        {"abc", "my abc thing", true},         // the hint holds the password
        {"Abcdef", "abcd", false},             // case-sensitive
        {"cat2019dog", "year 2019", true},     // a 4-digit run shared
        {"cat201dog", "year 201", false},      // only 3 digits shared
        {"x12345y", "born 123456", false},     // the run is taken whole, not in pieces
        {"x1234y", "12 1234", true},           // the second run counts
        {"secret", "", false},
        {"secret", "   ", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MasterPasswordDialog::isHintTooSimilar(QString::fromUtf8(c.password), QString::fromUtf8(c.hint)), c.similar)
            << c.password << " / " << c.hint;
}

TEST(CapsLockTrackerTest, InfersStateFromLettersShiftAndTheKeyItself)
{
    auto press = [](int key, const QString& text, Qt::KeyboardModifiers mods = {}) {
        return QKeyEvent(QEvent::KeyPress, key, mods, text);
    };
    {
        CapsLockTracker t;
        EXPECT_FALSE(t.handleKeyEvent(press(Qt::Key_A, QStringLiteral("a"))));
        EXPECT_TRUE(t.isKnown);
        EXPECT_FALSE(t.isOn);
        EXPECT_TRUE(t.handleKeyEvent(press(Qt::Key_A, QStringLiteral("A"))));
        EXPECT_TRUE(t.warningVisible());
        EXPECT_TRUE(t.handleKeyEvent(press(Qt::Key_A, QStringLiteral("A"), Qt::ShiftModifier)));
        EXPECT_FALSE(t.isOn);
        EXPECT_TRUE(t.handleKeyEvent(press(Qt::Key_A, QStringLiteral("a"), Qt::ShiftModifier)));
        EXPECT_TRUE(t.isOn);
    }
    {
        CapsLockTracker t; // the key before any letter
        EXPECT_TRUE(t.handleKeyEvent(press(Qt::Key_CapsLock, {})));
        EXPECT_TRUE(t.warningVisible());
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_CapsLock, {}, {});
        EXPECT_FALSE(t.handleKeyEvent(release));
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_CapsLock, {}, {}, true);
        EXPECT_FALSE(t.handleKeyEvent(repeat));
        EXPECT_TRUE(t.isOn);
    }
    {
        CapsLockTracker t; // no case, no change
        for (const QString& s : {QStringLiteral("1"), QStringLiteral("#"), QStringLiteral("密"), QStringLiteral("ab")})
            EXPECT_FALSE(t.handleKeyEvent(press(Qt::Key_unknown, s)));
        EXPECT_FALSE(t.isKnown);
    }
}

TEST(MasterPasswordDialogTest, CreateChecksPresenceAndConfirmationBeforeReturningPasswordAndHint)
{
    MasterPasswordDialog d(Mode::create, {});
    showActive(d);
    ui::pressEnter(d.confirmField());
    EXPECT_EQ(d.errorLabel()->text(), QStringLiteral("Please enter vault password"));

    typeInto(d.passwordField(), QStringLiteral("short"));
    EXPECT_FALSE(d.errorLabel()->isVisible()) << "typing clears the error";
    EXPECT_EQ(d.strengthLabel()->text(), QStringLiteral("Weak"));
    ui::pressEnter(d.passwordField());
    EXPECT_TRUE(d.confirmField()->hasFocus()) << "Enter in the password field moves on";
    ui::click(d.submitButton());
    EXPECT_EQ(d.errorLabel()->text(), QStringLiteral("Please confirm your password"));

    typeInto(d.confirmField(), QStringLiteral("Short"));
    EXPECT_EQ(d.matchLabel()->text(), QStringLiteral("✗ Mismatch"));
    ui::pressEnter(d.confirmField());
    EXPECT_EQ(d.errorLabel()->text(), QStringLiteral("Passwords do not match"));
    EXPECT_TRUE(d.isVisible());

    d.passwordField()->clear();
    d.confirmField()->clear();
    typeInto(d.passwordField(), QStringLiteral("horse battery 42"));
    EXPECT_EQ(d.strengthLabel()->text(), QStringLiteral("Strong"));
    typeInto(d.confirmField(), QStringLiteral("horse battery 42"));
    EXPECT_EQ(d.matchLabel()->text(), QStringLiteral("✓ Match"));
    typeInto(d.hintField(), QStringLiteral("  the stable  "));
    ui::pressEnter(d.hintField());

    ASSERT_TRUE(closed(d));
    EXPECT_EQ(d.outcome().password, QStringLiteral("horse battery 42"));
    EXPECT_EQ(d.outcome().hint, QStringLiteral("the stable"));
    EXPECT_FALSE(d.outcome().goBack);
}

TEST(MasterPasswordDialogTest, HintLikeThePasswordWarnsOnceThenGoesThrough)
{
    MasterPasswordDialog d(Mode::setNotePassword, {});
    d.show();
    typeInto(d.passwordField(), QStringLiteral("tulip2024"));
    typeInto(d.confirmField(), QStringLiteral("tulip2024"));
    typeInto(d.hintField(), QStringLiteral("tulip"));

    ui::click(d.submitButton());
    EXPECT_FALSE(closed(d));
    EXPECT_TRUE(d.hintWarning()->isVisible());

    typeInto(d.hintField(), QStringLiteral("s"));
    EXPECT_FALSE(d.hintWarning()->isVisible()) << "an edit clears the warning";
    d.hintField()->setText(QStringLiteral("flower 2024"));
    ui::click(d.submitButton());
    EXPECT_FALSE(closed(d)) << "the warning comes back for a hint still too similar";
    EXPECT_TRUE(d.hintWarning()->isVisible());

    ui::click(d.submitButton());
    ASSERT_TRUE(closed(d));
    EXPECT_EQ(d.outcome().hint, QStringLiteral("flower 2024"));
    EXPECT_TRUE(d.outcome().isSuccess());
}

TEST(MasterPasswordDialogTest, EscapeAndTheTextButtonLeaveWithoutAPassword)
{
    const struct { Mode mode; bool viaEscape; bool goBack; const char* button; } cases[] = {
        {Mode::create, true, true, "Go Back"},
        {Mode::create, false, true, "Go Back"},
        {Mode::unlock, true, false, "Cancel"},
        {Mode::setNewMaster, false, false, "Cancel"},
        {Mode::unlockNote, true, false, "Cancel"},
    };
    for (const auto& c : cases) {
        MasterPasswordDialog d(c.mode, {});
        d.show();
        typeInto(d.passwordField(), QStringLiteral("typed"));
        EXPECT_EQ(d.backButton()->text(), QString::fromUtf8(c.button));
        if (c.viaEscape)
            ui::keyClick(d.passwordField(), Qt::Key_Escape);
        else
            ui::click(d.backButton());
        ASSERT_TRUE(closed(d)) << int(c.mode);
        EXPECT_FALSE(d.outcome().password);
        EXPECT_EQ(d.outcome().goBack, c.goBack) << int(c.mode);
        EXPECT_FALSE(d.outcome().isSuccess());
    }
}

TEST(MasterPasswordDialogTest, CreateThroughTheEntryPointAnswersGoBack)
{
    QWidget window;
    window.resize(800, 700);
    window.show();
    QCoro::Task<MasterPasswordResult> task = showMasterPasswordDialog(&window, Mode::create, {});
    ASSERT_TRUE(ui::waitUntil([&] { return window.findChild<MasterPasswordDialog*>() != nullptr; }));
    auto* d = window.findChild<MasterPasswordDialog*>();
    ASSERT_TRUE(ui::waitUntil([&] { return d->isVisible(); }));
    ui::click(d->backButton());
    const MasterPasswordResult r = test::runTask(std::move(task));
    EXPECT_TRUE(r.goBack);
    EXPECT_FALSE(r.password);
}

TEST(MasterPasswordDialogTest, UnlockAgainstARealVaultCountsRejectionsAndOffersHelp)
{
    QTemporaryDir tmp;
    const QString root = tmp.path() + QStringLiteral("/vault");
    test::makeVault(root, QStringLiteral("right pw"));

    MasterPasswordDialogOptions o;
    o.vaultName = QStringLiteral("Work");
    o.sourceLabel = QStringLiteral("  Sync needs the password  ");
    o.passwordHint = QStringLiteral("the usual");
    o.onValidate = [root](QString pw) { return checkAgainstVault(root, pw); };
    MasterPasswordDialog d(Mode::unlock, o);
    d.show();
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("subtitle"))->text(), QStringLiteral("「Work」"));
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("sourceLabel"))->text(), QStringLiteral("Sync needs the password"));

    for (int attempt = 1; attempt <= 3; ++attempt) {
        typeInto(d.passwordField(), QStringLiteral("wrong"));
        ui::pressEnter(d.passwordField());
        waitIdle(d);
        EXPECT_EQ(d.failureCount(), attempt);
        EXPECT_TRUE(d.passwordField()->text().isEmpty());
        EXPECT_EQ(d.inputHelp()->isVisible(), attempt >= 3);
    }
    EXPECT_EQ(d.errorLabel()->text(), QStringLiteral("Incorrect password. Check input method and Caps Lock."));
    ASSERT_TRUE(d.showHintButton()->isVisible());
    ui::click(d.showHintButton());
    EXPECT_TRUE(d.revealedHint()->isVisible());
    EXPECT_FALSE(d.showHintButton()->isVisible());
    EXPECT_FALSE(d.tooManyAttemptsNotice()->isVisible());

    typeInto(d.passwordField(), QStringLiteral("right pw"));
    EXPECT_FALSE(d.errorLabel()->isVisible());
    ui::pressEnter(d.passwordField());
    ASSERT_TRUE(ui::waitUntil([&] { return closed(d); }, 20000));
    EXPECT_EQ(d.outcome().password, QStringLiteral("right pw"));
    EXPECT_FALSE(d.outcome().hint);
}

TEST(MasterPasswordDialogTest, FirstRejectionsShowTheCallersMessage)
{
    MasterPasswordDialogOptions o;
    o.onValidate = alwaysReject;
    MasterPasswordDialog d(Mode::unlockNote, o);
    d.show();
    ui::pressEnter(d.passwordField());
    EXPECT_EQ(d.errorLabel()->text(), QStringLiteral("Please enter vault password"));
    EXPECT_EQ(d.failureCount(), 0) << "an empty field is not a failure";
    typeInto(d.passwordField(), QStringLiteral("x"));
    ui::pressEnter(d.passwordField());
    waitIdle(d);
    EXPECT_EQ(d.errorLabel()->text(), QStringLiteral("Nope"));
    EXPECT_EQ(d.failureCount(), 1);
}

TEST(MasterPasswordDialogTest, RejectionsStartCoolDownsThatBlockOnlySubmitting)
{
    MasterPasswordDialogOptions o;
    o.onValidate = alwaysReject;
    o.passwordHint = QStringLiteral("hint");
    o.initialThrottleState = ThrottleState{4, 0ms};
    MasterPasswordDialog d(Mode::unlock, o);
    d.setTickIntervalMs(40);
    d.show();
    EXPECT_TRUE(d.inputHelp()->isVisible()) << "four earlier failures bring the help up at once";
    EXPECT_TRUE(d.showHintButton()->isVisible());
    EXPECT_EQ(d.cooldownSeconds(), 0);

    typeInto(d.passwordField(), QStringLiteral("x"));
    ui::pressEnter(d.passwordField());
    waitIdle(d);
    EXPECT_EQ(d.cooldownSeconds(), 5);
    EXPECT_EQ(d.submitButton()->text(), QStringLiteral("Please wait 5 seconds"));
    EXPECT_FALSE(d.submitButton()->isEnabled());

    typeInto(d.passwordField(), QStringLiteral("y"));
    EXPECT_EQ(d.passwordField()->text(), QStringLiteral("y")) << "the field stays editable";
    ui::pressEnter(d.passwordField());
    EXPECT_FALSE(d.isVerifying());
    EXPECT_EQ(d.failureCount(), 5) << "Enter during the wait does nothing";

    ASSERT_TRUE(ui::waitUntil([&] { return d.cooldownSeconds() == 0; }));
    EXPECT_EQ(d.submitButton()->text(), QStringLiteral("Unlock"));
    EXPECT_TRUE(d.submitButton()->isEnabled());

    d.setTickIntervalMs(100000);
    ui::pressEnter(d.passwordField());
    waitIdle(d);
    EXPECT_EQ(d.cooldownSeconds(), 5) << "the sixth failure waits too";
    ui::keyClick(d.passwordField(), Qt::Key_Escape);
    ASSERT_TRUE(closed(d)) << "Escape works during the wait";
    EXPECT_FALSE(d.outcome().goBack);
}

TEST(MasterPasswordDialogTest, TenthFailureShowsTheNoticeAndWaitsThirtySeconds)
{
    MasterPasswordDialogOptions o;
    o.onValidate = alwaysReject;
    o.initialThrottleState = ThrottleState{9, 0ms};
    MasterPasswordDialog d(Mode::enterOldMaster, o);
    d.setTickIntervalMs(100000);
    d.show();
    EXPECT_FALSE(d.tooManyAttemptsNotice()->isVisible());
    typeInto(d.passwordField(), QStringLiteral("x"));
    ui::pressEnter(d.passwordField());
    waitIdle(d);
    EXPECT_EQ(d.failureCount(), 10);
    EXPECT_TRUE(d.tooManyAttemptsNotice()->isVisible());
    EXPECT_TRUE(d.noRecoveryKeyLabel()->isVisible());
    EXPECT_EQ(d.cooldownSeconds(), 30);
}

TEST(MasterPasswordDialogTest, InitialWaitDropsItsFraction)
{
    MasterPasswordDialogOptions o;
    o.initialThrottleState = ThrottleState{5, 4700ms};
    MasterPasswordDialog d(Mode::unlock, o);
    d.setTickIntervalMs(100000);
    EXPECT_EQ(d.cooldownSeconds(), 4);
    EXPECT_EQ(d.submitButton()->text(), QStringLiteral("Please wait 4 seconds"));
}

TEST(MasterPasswordDialogTest, ValidatorFailureShowsItsTextWithoutCounting)
{
    MasterPasswordDialogOptions o;
    o.onValidate = alwaysThrow;
    MasterPasswordDialog d(Mode::unlock, o);
    d.show();
    typeInto(d.passwordField(), QStringLiteral("pw"));
    ui::pressEnter(d.passwordField());
    waitIdle(d);
    EXPECT_EQ(d.errorLabel()->text(), QStringLiteral("Vault folder is gone"));
    EXPECT_EQ(d.failureCount(), 0);
    EXPECT_EQ(d.passwordField()->text(), QStringLiteral("pw"));
    EXPECT_TRUE(d.isVisible());
}

TEST(MasterPasswordDialogTest, HintReturnedOnlyWhereTheModeCollectsIt)
{
    {
        MasterPasswordDialogOptions o; // no validator: the pre-filled hint comes back
        o.existingHint = QStringLiteral(" old hint ");
        MasterPasswordDialog d(Mode::unlock, o);
        d.show();
        typeInto(d.passwordField(), QStringLiteral("pw"));
        ui::pressEnter(d.passwordField());
        ASSERT_TRUE(closed(d));
        EXPECT_EQ(d.outcome().hint, QStringLiteral("old hint"));
    }
    {
        MasterPasswordDialogOptions o;
        o.existingHint = QStringLiteral("old hint");
        o.onValidate = accept;
        MasterPasswordDialog d(Mode::enterOldMaster, o);
        d.show();
        typeInto(d.passwordField(), QStringLiteral("pw"));
        ui::pressEnter(d.passwordField());
        ASSERT_TRUE(ui::waitUntil([&] { return closed(d); }));
        EXPECT_EQ(d.outcome().password, QStringLiteral("pw"));
        EXPECT_FALSE(d.outcome().hint);
    }
    {
        MasterPasswordDialogOptions o; // setNewMaster starts from the current hint
        o.existingHint = QStringLiteral("old hint");
        o.onValidate = accept;
        MasterPasswordDialog d(Mode::setNewMaster, o);
        d.show();
        EXPECT_EQ(d.hintField()->text(), QStringLiteral("old hint"));
        typeInto(d.passwordField(), QStringLiteral("new password 1"));
        typeInto(d.confirmField(), QStringLiteral("new password 1"));
        ui::pressEnter(d.confirmField());
        ASSERT_TRUE(ui::waitUntil([&] { return closed(d); }));
        EXPECT_EQ(d.outcome().hint, QStringLiteral("old hint"));
    }
}

TEST(MasterPasswordDialogTest, RecoveryKeyLinkClosesFirstThenRunsTheAction)
{
    QWidget window;
    window.resize(800, 700);
    window.show();
    bool dialogOpenWhenRun = true;
    int runs = 0;
    MasterPasswordDialogOptions o;
    o.hasRecoveryKey = true;
    o.onUseRecoveryKey = [&] {
        ++runs;
        auto* d = window.findChild<MasterPasswordDialog*>();
        dialogOpenWhenRun = d && d->isVisible();
    };
    o.initialThrottleState = ThrottleState{10, 0ms};
    QCoro::Task<MasterPasswordResult> task = showMasterPasswordDialog(&window, Mode::unlock, o);
    ASSERT_TRUE(ui::waitUntil([&] { return window.findChild<MasterPasswordDialog*>() != nullptr; }));
    auto* d = window.findChild<MasterPasswordDialog*>();
    EXPECT_EQ(d->noRecoveryKeyLabel(), nullptr) << "no warning about a missing key when there is one";
    ui::click(d->recoveryKeyButton());
    const MasterPasswordResult r = test::runTask(std::move(task));
    EXPECT_FALSE(r.password);
    EXPECT_FALSE(r.goBack);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(dialogOpenWhenRun);
}

TEST(MasterPasswordDialogTest, TypedLettersDriveTheCapsLockWarning)
{
    MasterPasswordDialog d(Mode::unlock, {});
    showActive(d);
    d.passwordField()->setFocus();
    ASSERT_TRUE(ui::waitUntil([&] { return d.passwordField()->hasFocus(); }));
    EXPECT_FALSE(d.capsLockLabel()->isVisible());
    ui::keyClick(d.passwordField(), Qt::Key_A, QStringLiteral("A"));
    EXPECT_TRUE(d.capsLockLabel()->isVisible());
    ui::keyClick(d.passwordField(), Qt::Key_CapsLock);
    EXPECT_FALSE(d.capsLockLabel()->isVisible()) << "the key is counted once, though it travels to the parents";
    EXPECT_EQ(d.passwordField()->text(), QStringLiteral("A")) << "the tracker takes no key away";
}

TEST(MasterPasswordDialogTest, NotePaperColoursOnlyNoteDialogs)
{
    MasterPasswordDialogOptions o;
    o.paperColorHex = QStringLiteral("#F4E1A1");
    auto cornerOf = [](MasterPasswordDialog& d) {
        d.resize(480, 560);
        d.show();
        ui::settle(20);
        return QColor(d.grab().toImage().pixel(3, 3));
    };
    MasterPasswordDialog note(Mode::unlockNote, o);
    EXPECT_EQ(cornerOf(note), QColor(0xF4, 0xE1, 0xA1));
    MasterPasswordDialog vault(Mode::unlock, o);
    EXPECT_NE(cornerOf(vault), QColor(0xF4, 0xE1, 0xA1));
}

TEST(MasterPasswordDialogTest, WhileVerifyingOnlyClosingTheWindowEndsIt)
{
    int calls = 0;
    MasterPasswordDialogOptions o;
    o.onValidate = [&calls](QString pw) { return slowAccept(&calls, pw); };
    {
        MasterPasswordDialog d(Mode::create, o);
        d.show();
        typeInto(d.passwordField(), QStringLiteral("pw"));
        typeInto(d.confirmField(), QStringLiteral("pw"));
        ui::pressEnter(d.confirmField());
        ASSERT_TRUE(d.isVerifying());
        EXPECT_EQ(d.submitButton()->text(), QStringLiteral("Verifying..."));
        EXPECT_TRUE(d.passwordField()->isReadOnly());
        ui::pressEnter(d.confirmField());
        ui::click(d.submitButton());
        ui::keyClick(d.confirmField(), Qt::Key_Escape);
        ui::click(d.backButton());
        EXPECT_FALSE(closed(d));
        ASSERT_TRUE(ui::waitUntil([&] { return closed(d); }));
        EXPECT_EQ(calls, 1) << "one password, one check";
        EXPECT_EQ(d.outcome().password, QStringLiteral("pw"));
    }
    {
        MasterPasswordDialog d(Mode::unlock, o);
        d.show();
        typeInto(d.passwordField(), QStringLiteral("pw"));
        ui::pressEnter(d.passwordField());
        ASSERT_TRUE(d.isVerifying());
        d.close(); // the window's close button
        ASSERT_TRUE(closed(d));
        ui::settle(300);
        EXPECT_FALSE(d.outcome().password) << "a late answer changes nothing";
    }
}

TEST(MasterPasswordDialogTest, SpeaksChineseWhenTheLocaleIsChinese)
{
    S::setLanguage(QStringLiteral("zh_CN"));
    MasterPasswordDialogOptions o;
    o.initialThrottleState = ThrottleState{5, 5s};
    MasterPasswordDialog d(Mode::unlock, o);
    d.setTickIntervalMs(100000);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("解锁笔记库"));
    EXPECT_EQ(d.submitButton()->text(), QStringLiteral("请等待 5 秒"));
    EXPECT_EQ(d.backButton()->text(), QStringLiteral("取消"));
    S::setLanguage(QStringLiteral("en"));
}
