#include "widgets/chrome/toast/app_toast.h"
#include "widgets/chrome/toast/toast_card.h"
#include "widgets/chrome/toast/toast_host.h"

#include "utils/clock.h"
#include "widgets/chrome/chrome_test_util.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace zn;

namespace {

struct ToastFixture : ::testing::Test {
    ManualClock clock;
    QWidget window;
    ToastHost* host = nullptr;
    AppToast* toast = nullptr;

    void SetUp() override
    {
        window.resize(800, 600);
        host = ToastHost::attach(&window, &clock);
        toast = host->toast();
        window.show();
    }
    std::optional<int> currentId() const { return toast->current() ? std::optional(toast->current()->id) : std::nullopt; }
};

} // namespace

TEST_F(ToastFixture, OneHostPerWindowAndIdsCountUpFromOne)
{
    QWidget child(&window);
    EXPECT_EQ(ToastHost::attach(&child, &clock), host);
    EXPECT_EQ(AppToast::of(&child), toast);
    QWidget other;
    EXPECT_EQ(AppToast::of(&other), nullptr);

    EXPECT_EQ(toast->show(QStringLiteral("   ")), 0);
    EXPECT_FALSE(toast->current());
    EXPECT_EQ(toast->show(QStringLiteral("Copied to clipboard")), 1);
    EXPECT_EQ(toast->show(QStringLiteral("Note locked")), 2);
    // A blank message leaves the toast on screen alone.
    EXPECT_EQ(toast->show(QStringLiteral(" \t ")), 0);
    EXPECT_EQ(currentId(), 2);
    ASSERT_TRUE(host->currentCard());
    EXPECT_EQ(host->currentCard()->messageLabel()->text(), QStringLiteral("Note locked"));
}

TEST_F(ToastFixture, DurationsAndReplacement)
{
    struct Case {
        const char* name;
        std::optional<int> duration;
        bool withAction;
        bool withLabel;
        int staysMs;
    };
    const Case cases[] = {
        {"default", std::nullopt, false, false, 1500},
        {"action lifts a short duration to 5 s", 2000, true, true, 5000},
        {"action keeps a longer duration", 8000, true, true, 8000},
        {"label without callback keeps the default", std::nullopt, false, true, 1500},
        {"action without duration", std::nullopt, true, false, 5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ToastOptions o;
        o.durationMs = c.duration;
        if (c.withLabel)
            o.actionLabel = QStringLiteral("View copies");
        if (c.withAction)
            o.onAction = [] {};
        const int id = toast->show(QStringLiteral("message"), o);
        clock.advance(c.staysMs - 1);
        EXPECT_EQ(currentId(), id);
        clock.advance(1);
        EXPECT_FALSE(toast->current());
    }

    // B shown 1 s after A replaces it at once and stays its own full 1500 ms.
    const int a = toast->show(QStringLiteral("A"));
    clock.advance(1000);
    const int b = toast->show(QStringLiteral("B"));
    EXPECT_EQ(currentId(), b);
    clock.advance(1499);
    EXPECT_EQ(currentId(), b);
    // A progress toast closed after B replaced it leaves B alone.
    toast->dismissIfCurrent(a);
    toast->dismissIfCurrent(0);
    EXPECT_EQ(currentId(), b);
    clock.advance(1);
    EXPECT_FALSE(toast->current());
    EXPECT_EQ(clock.pendingTimers(), 0);
    toast->dismiss(); // nothing shown: no effect
}

TEST_F(ToastFixture, ActionButtonsAndClose)
{
    int runs = 0;
    ToastOptions o;
    o.actionLabel = QStringLiteral("View copies");
    o.onAction = [&] { ++runs; };
    const int id = toast->show(QStringLiteral("Conflict copies were kept"), o);
    ASSERT_TRUE(host->currentCard());
    test::settle();
    test::click(host->currentCard()->actionButton());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(currentId(), id); // a plain toast stays after its action

    // The snack-bar form hides itself before its action runs.
    bool shownDuringAction = true;
    toast->showLegacySnackBar({QStringLiteral("Image download failed"), QStringLiteral("Retry"),
                               [&] { shownDuringAction = toast->current().has_value(); }});
    test::click(host->currentCard()->actionButton());
    EXPECT_FALSE(shownDuringAction);

    // A label without a callback gives a disabled button; close dismisses.
    ToastOptions labelOnly;
    labelOnly.actionLabel = QStringLiteral("Open");
    toast->show(QStringLiteral("Saved"), labelOnly);
    EXPECT_FALSE(host->currentCard()->actionButton()->isEnabled());
    test::click(host->currentCard()->closeButton());
    EXPECT_FALSE(toast->current());
    EXPECT_EQ(host->currentCard(), nullptr);
}

TEST_F(ToastFixture, CardSitsAtTheBottomCentreAndLeavesTheRestClickable)
{
    auto* button = new QPushButton(QStringLiteral("under"), &window);
    button->setGeometry(10, 10, 100, 30);
    button->show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });

    toast->show(QStringLiteral("A long message that wraps over more than three lines of the card when it is shown "
                               "in a toast, so the rest has to be cut off with an ellipsis at the end of the third "
                               "line, not shown in full, however long the text goes on and on and on."));
    ToastCard* card = host->currentCard();
    ASSERT_TRUE(card);
    const QRect panel = card->panelRect().translated(card->pos());
    EXPECT_LE(panel.width(), ToastHost::kMaxWidth);
    EXPECT_NEAR(panel.center().x(), window.width() / 2, 2);
    EXPECT_EQ(panel.bottom() + 1, window.height() - 24);
    EXPECT_LE(card->messageLabel()->text().count(QLatin1Char('\n')), 2);
    EXPECT_TRUE(card->messageLabel()->text().endsWith(QChar(0x2026)));

    test::click(button);
    EXPECT_EQ(clicks, 1);

    window.resize(400, 500);
    const QRect moved = card->panelRect().translated(card->pos());
    EXPECT_LE(moved.width(), 400 - 32);
    EXPECT_EQ(moved.bottom() + 1, 500 - 24);
}

TEST(ToastLook, LightAndDark)
{
    for (bool dark : {false, true}) {
        QWidget window;
        window.resize(640, 360);
        test::applyTheme(&window, dark);
        auto* text = new QLabel(QStringLiteral("Some note text behind the toast"), &window);
        text->move(40, 40);
        auto* host = ToastHost::attach(&window);
        window.show();
        ToastOptions o;
        o.actionLabel = QStringLiteral("View copies");
        o.onAction = [] {};
        host->toast()->show(QStringLiteral("2 conflict copies were kept"), o);
        test::settle(ToastHost::kFadeMs + 100);
        test::saveShot(&window, dark ? QStringLiteral("toast_dark") : QStringLiteral("toast_light"));
        EXPECT_TRUE(host->currentCard()->isVisible());
    }
}
