#include "widgets/dialogs/exit_guard_dialogs.h"

#include "l10n/s.h"
#include "support/test_support.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using namespace zn;

namespace {

// Runs `act` on the dialog of type D once it is open over `window`. Each poll schedules the
// next one; nothing holds itself alive, so nothing is left behind once `act` ran.
template <typename D>
void whenOpen(QWidget* window, std::function<void(D*)> act, int delayMs = 0)
{
    QTimer::singleShot(delayMs, [window, act] {
        for (D* dialog : window->findChildren<D*>()) {
            if (dialog->isVisible()) {
                act(dialog);
                return;
            }
        }
        whenOpen<D>(window, act, 5);
    });
}

void pressEscape(QWidget* w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

struct LanguageGuard {
    ~LanguageGuard() { S::setLanguage(QStringLiteral("en")); }
};

} // namespace

TEST(QuitConfirmDialog, OnlyQuitConfirms)
{
    QWidget window;
    window.show();
    whenOpen<QuitConfirmDialog>(&window, [](QuitConfirmDialog* d) { d->quitButton()->click(); });
    EXPECT_TRUE(test::runTask(QuitConfirmDialog::ask(&window)));

    whenOpen<QuitConfirmDialog>(&window, [](QuitConfirmDialog* d) { d->cancelButton()->click(); });
    EXPECT_FALSE(test::runTask(QuitConfirmDialog::ask(&window)));

    whenOpen<QuitConfirmDialog>(&window, [](QuitConfirmDialog* d) { pressEscape(d); });
    EXPECT_FALSE(test::runTask(QuitConfirmDialog::ask(&window)));
}

TEST(UnsavedExitDialog, OffersWaitAfterTimeOutAndRetryAfterFailureInBothLanguages)
{
    LanguageGuard guard;
    QWidget window;
    window.show();
    const FlushOutcome timedOut{FlushOutcome::Kind::timedOut, {}};
    const FlushOutcome failed{FlushOutcome::Kind::failed, QStringLiteral("disk full")};

    UnsavedExitDialog waitDialog(timedOut, &window);
    EXPECT_EQ(waitDialog.againButton()->text(), "Wait longer");
    UnsavedExitDialog retryDialog(failed, &window);
    EXPECT_EQ(retryDialog.againButton()->text(), "Retry");
    EXPECT_TRUE(retryDialog.messageLabel()->text().contains("disk full"));

    S::setLanguage(QStringLiteral("zh_CN"));
    UnsavedExitDialog zh(failed, &window);
    EXPECT_EQ(zh.againButton()->text(), "重试");
    EXPECT_EQ(zh.quitAnywayButton()->text(), "仍然退出");
    EXPECT_TRUE(zh.messageLabel()->text().startsWith("退出前保存失败：disk full"));

    struct Case {
        FlushOutcome outcome;
        std::function<void(UnsavedExitDialog*)> act;
        UnsavedExitChoice want;
    } cases[] = {
        {timedOut, [](UnsavedExitDialog* d) { d->againButton()->click(); }, UnsavedExitChoice::wait},
        {failed, [](UnsavedExitDialog* d) { d->againButton()->click(); }, UnsavedExitChoice::retry},
        {failed, [](UnsavedExitDialog* d) { d->quitAnywayButton()->click(); }, UnsavedExitChoice::quitAnyway},
        {failed, [](UnsavedExitDialog* d) { d->stayButton()->click(); }, UnsavedExitChoice::stay},
        {timedOut, [](UnsavedExitDialog* d) { pressEscape(d); }, UnsavedExitChoice::stay},
    };
    for (const Case& c : cases) {
        whenOpen<UnsavedExitDialog>(&window, c.act);
        EXPECT_EQ(test::runTask(UnsavedExitDialog::ask(&window, c.outcome)), c.want);
    }
}

TEST(ExitGuardDialogs, FailedFlushKeepsTheProgramUnlessTheUserQuitsAnyway)
{
    QWidget window;
    window.show();
    int flushes = 0;
    AppExitGuard guard(exitGuardOperations(&window, [&](bool) -> QCoro::Task<FlushOutcome> {
        ++flushes;
        co_return FlushOutcome{FlushOutcome::Kind::failed, QStringLiteral("disk full")};
    }));

    whenOpen<QuitConfirmDialog>(&window, [&window](QuitConfirmDialog* d) {
        d->quitButton()->click();
        whenOpen<UnsavedExitDialog>(&window, [](UnsavedExitDialog* u) { u->stayButton()->click(); });
    });
    EXPECT_EQ(test::runTask(guard.onExitRequested()), ExitDecision::cancel);
    EXPECT_FALSE(guard.authorized());

    whenOpen<QuitConfirmDialog>(&window, [&window](QuitConfirmDialog* d) {
        d->quitButton()->click();
        whenOpen<UnsavedExitDialog>(&window, [](UnsavedExitDialog* u) { u->quitAnywayButton()->click(); });
    });
    EXPECT_EQ(test::runTask(guard.onExitRequested()), ExitDecision::exit);
    EXPECT_EQ(flushes, 2);
}
