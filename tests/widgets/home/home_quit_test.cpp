#include "main/main_window.h"
#include "main/notes_app.h"
#include "widgets/dialogs/exit_guard_dialogs.h"
#include "widgets/home/home_page.h"
#include "widgets/home/home_test_support.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QCoro/QCoroTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace zn;

namespace {

// Runs `act` on the dialog of type D once one is open.
template <typename D>
void whenDialogOpen(std::function<void(D*)> act, int delayMs = 0)
{
    QTimer::singleShot(delayMs, [act] {
        for (QWidget* w : QApplication::allWidgets()) {
            if (auto* dialog = qobject_cast<D*>(w); dialog && dialog->isVisible()) {
                act(dialog);
                return;
            }
        }
        whenDialogOpen<D>(act, 5);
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
    // A question still open when a test ends is answered, so its coroutine ends too.
    ~QuitFixture()
    {
        for (QWidget* w : QApplication::allWidgets()) {
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
                d->reject();
        }
        test::settle(20);
    }
};

} // namespace

TEST(HomeQuit, CancellingTheQuestionKeepsEverythingAsItWas)
{
    QuitFixture f;
    whenDialogOpen<QuitConfirmDialog>([](QuitConfirmDialog* d) { d->cancelButton()->click(); });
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
    whenDialogOpen<QuitConfirmDialog>([](QuitConfirmDialog* d) { d->quitButton()->click(); });
    whenDialogOpen<UnsavedExitDialog>([&](UnsavedExitDialog* d) {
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
    whenDialogOpen<QuitConfirmDialog>([](QuitConfirmDialog* d) { d->quitButton()->click(); });
    whenDialogOpen<UnsavedExitDialog>([](UnsavedExitDialog* d) { d->againButton()->click(); });
    f.window.close();
    ASSERT_TRUE(test::waitUntil([&] { return f.barrierCalls == 2 && !f.window.isVisible(); }));
    test::settle(50);
    EXPECT_FALSE(f.window.isVisible());
    EXPECT_TRUE(f.window.notesApp()->homePage()->exitGuard().authorized());
}

namespace {

QCoro::Task<void> slowWrite(QStringList* log)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(30);
    co_await timer;
    *log << "writes done";
}

} // namespace

TEST(HomeLifecycle, LosingFocusSavesFlushesAndKeepsNavigationComingBackRebuildsSchedules)
{
    QStringList log;
    HomePage page;
    HomePage::Hooks hooks;
    hooks.saveDirtyNoteForced = [&] { log << "save note"; };
    hooks.flushEditorDrafts = [&] { log << "drafts"; };
    hooks.backgroundWaits = {[&] { return slowWrite(&log); }};
    hooks.saveNavPrefs = [&] { log << "nav prefs"; };
    hooks.onResumed = [&] { log << "resumed"; };
    page.setHooks(hooks);
    page.start();

    page.onApplicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(page.backgroundFlushDepth(), 1); // the writes run on; nothing waits for them
    page.onApplicationStateChanged(Qt::ApplicationHidden);
    page.onApplicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(log, (QStringList{"save note", "drafts", "nav prefs", "resumed"}));
    ASSERT_TRUE(test::waitUntil([&] { return page.backgroundFlushDepth() == 0; }));
    EXPECT_EQ(log.last(), QStringLiteral("writes done"));
}

TEST(HomeLifecycle, SettingsWithoutAVaultOnlyHint)
{
    int settingsOpened = 0;
    QWidget window;
    auto* page = new HomePage(&window);
    HomePage::Hooks hooks;
    hooks.openSettingsDialog = [&] { ++settingsOpened; };
    page->setHooks(hooks);
    window.show();
    page->openSettingsCenter();
    auto* hint = page->findChild<QWidget*>(QStringLiteral("OpenVaultFirstHint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(settingsOpened, 0);
    hint->close();

    HomeScreenInputs open;
    open.bootstrapping = false;
    open.vaultOpen = true;
    page->setScreenInputs(open);
    page->openSettingsCenter();
    EXPECT_EQ(settingsOpened, 1);
}
