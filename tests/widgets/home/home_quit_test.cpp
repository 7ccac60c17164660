#include "main/main_window.h"
#include "main/notes_app.h"
#include "widgets/dialogs/exit_guard_dialogs.h"
#include "widgets/home/home_page.h"
#include "widgets/home/home_test_support.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace zn;

namespace {

// Runs `act` on the dialog of type D once one is open.
template <typename D>
void whenOpen(std::function<void(D*)> act, int delayMs = 0)
{
    QTimer::singleShot(delayMs, [act] {
        for (QWidget* w : QApplication::allWidgets()) {
            if (auto* dialog = qobject_cast<D*>(w); dialog && dialog->isVisible()) {
                act(dialog);
                return;
            }
        }
        whenOpen<D>(act, 5);
    });
}

QCoro::Task<void> failingWrite() { throw std::runtime_error("disk full"); co_return; }
QCoro::Task<void> goodWrite() { co_return; }

struct QuitFixture {
    struct PaletteGuard {
        QPalette saved = QApplication::palette();
        ~PaletteGuard() { QApplication::setPalette(saved); }
    } paletteGuard;
    MainWindow window;
    int barrierCalls = 0;
    int broadcasts = 0;
    int failuresLeft = 1;

    QuitFixture()
    {
        HomePage* page = window.notesApp()->homePage();
        HomePage::Hooks hooks = page->hooks();
        hooks.exitFlush.broadcastClosing = [this] { ++broadcasts; };
        hooks.exitFlush.primaryJsonBarrier = [this] {
            ++barrierCalls;
            return failuresLeft-- > 0 ? failingWrite() : goodWrite();
        };
        page->setHooks(hooks);
        window.resize(900, 600);
        test::showActive(&window);
    }
};

} // namespace

TEST(HomeQuit, CancellingTheQuestionKeepsEverythingAsItWas)
{
    QuitFixture f;
    whenOpen<QuitConfirmDialog>([](QuitConfirmDialog* d) { d->cancelButton()->click(); });
    f.window.close();
    test::settle(100);
    EXPECT_TRUE(f.window.isVisible());
    EXPECT_EQ(f.broadcasts, 0);
    EXPECT_EQ(f.barrierCalls, 0);
}

TEST(HomeQuit, AFailedWriteAsksAndStayingKeepsTheWindow)
{
    QuitFixture f;
    QString shownMessage;
    whenOpen<QuitConfirmDialog>([](QuitConfirmDialog* d) { d->quitButton()->click(); });
    whenOpen<UnsavedExitDialog>([&](UnsavedExitDialog* d) {
        shownMessage = d->messageLabel()->text();
        d->stayButton()->click();
    });
    f.window.close();
    ASSERT_TRUE(test::waitUntil([&] { return !shownMessage.isEmpty(); }));
    EXPECT_TRUE(shownMessage.contains(QStringLiteral("disk full")));
    EXPECT_TRUE(test::waitUntil([&] { return f.window.isVisible(); }));
    test::settle(50);
    EXPECT_TRUE(f.window.isVisible()); // nothing was lost by closing
    EXPECT_EQ(f.broadcasts, 1);
}

TEST(HomeQuit, RetryingAfterAFailedWriteQuitsOnceTheWriteSucceeds)
{
    QuitFixture f;
    whenOpen<QuitConfirmDialog>([](QuitConfirmDialog* d) { d->quitButton()->click(); });
    whenOpen<UnsavedExitDialog>([](UnsavedExitDialog* d) { d->againButton()->click(); });
    f.window.close();
    ASSERT_TRUE(test::waitUntil([&] { return f.barrierCalls == 2 && !f.window.isVisible(); }));
    test::settle(50);
    EXPECT_FALSE(f.window.isVisible());
    EXPECT_TRUE(f.window.notesApp()->homePage()->exitGuard().authorized());
}
