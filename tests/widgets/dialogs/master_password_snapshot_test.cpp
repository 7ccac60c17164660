// Pictures of the password dialog in both themes, for a person to look at; not run by default:
//   tests_widgets --gtest_also_run_disabled_tests --gtest_filter='*MasterPasswordSnapshot*'
#include "widgets/dialogs/master_password_dialog.h"

#include "../vault/ui_events.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPalette>

using namespace zn;
namespace ui = zn::test::ui;
using namespace std::chrono_literals;

namespace {

QPalette paletteFor(bool dark)
{
    QPalette p;
    const QColor window = dark ? QColor(0x14, 0x14, 0x14) : QColor(0xFA, 0xF9, 0xF6);
    const QColor text = dark ? QColor(0xE6, 0xE6, 0xE6) : QColor(0x1C, 0x1C, 0x1C);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::Base, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::PlaceholderText, dark ? QColor(0x9A, 0x9A, 0x9A) : QColor(0x70, 0x70, 0x70));
    return p;
}

void snap(MasterPasswordDialog& d, const QString& name)
{
    d.resize(520, d.sizeHint().height());
    d.show();
    ui::settle(60);
    ASSERT_TRUE(d.grab().save(QStringLiteral("/tmp/masterpw-") + name + QStringLiteral(".png")));
}

QCoro::Task<std::optional<QString>> reject(QString)
{
    co_return QStringLiteral("Incorrect password. Please try again.");
}

} // namespace

TEST(MasterPasswordSnapshot, DISABLED_CreateAndUnlockLightAndDark)
{
    const QPalette saved = QApplication::palette();
    for (bool dark : {false, true}) {
        QApplication::setPalette(paletteFor(dark));
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");

        MasterPasswordDialog create(MasterPasswordMode::create, {});
        ui::keyClicks(create.passwordField(), QStringLiteral("tulip2024"));
        ui::keyClicks(create.confirmField(), QStringLiteral("tulip2025"));
        ui::keyClicks(create.hintField(), QStringLiteral("tulip"));
        snap(create, QStringLiteral("create-") + theme);

        MasterPasswordDialogOptions o;
        o.vaultName = QStringLiteral("Work Journal");
        o.sourceLabel = QStringLiteral("Sync asks for the vault password");
        o.passwordHint = QStringLiteral("first pet");
        o.hasRecoveryKey = true;
        o.onUseRecoveryKey = [] {};
        o.onValidate = reject;
        o.initialThrottleState = ThrottleState{9, 0ms};
        MasterPasswordDialog unlock(MasterPasswordMode::unlock, o);
        unlock.setTickIntervalMs(100000);
        unlock.show();
        ui::keyClicks(unlock.passwordField(), QStringLiteral("wrong"));
        ui::pressEnter(unlock.passwordField());
        ASSERT_TRUE(ui::waitUntil([&] { return !unlock.isVerifying(); }));
        snap(unlock, QStringLiteral("unlock-") + theme);

        MasterPasswordDialogOptions fresh;
        fresh.vaultName = QStringLiteral("Work Journal");
        MasterPasswordDialog plain(MasterPasswordMode::unlock, fresh);
        snap(plain, QStringLiteral("unlock-fresh-") + theme);

        MasterPasswordDialogOptions paper;
        paper.paperColorHex = dark ? QStringLiteral("#2B2A33") : QStringLiteral("#F4E1A1");
        MasterPasswordDialog lockNote(MasterPasswordMode::setNotePassword, paper);
        ui::keyClicks(lockNote.passwordField(), QStringLiteral("abc"));
        snap(lockNote, QStringLiteral("lock-note-paper-") + theme);

        MasterPasswordDialog unlockNote(MasterPasswordMode::unlockNote, {});
        snap(unlockNote, QStringLiteral("unlock-note-") + theme);
    }
    QApplication::setPalette(saved);
}
