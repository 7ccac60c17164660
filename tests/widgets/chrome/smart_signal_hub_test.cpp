#include "widgets/chrome/controls/smart_signal_hub.h"

#include "utils/clock.h"
#include "widgets/vault/ui_events.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace zn;
namespace ui = zn::test::ui;

namespace {

TEST(SmartSignalHubLooks, LabelsColoursAndPulsingByType)
{
    auto state = [](SignalType type, const char* msg = nullptr) {
        SignalState s;
        s.type = type;
        if (msg)
            s.message = QString::fromUtf8(msg);
        return s;
    };
    struct Case {
        SignalState state;
        const char* label;
        bool pulses;
    };
    const Case cases[] = {
        {state(SignalType::saving, "Writing note"), "Saving...", true}, // the message is ignored
        {state(SignalType::saved, "Note stored"), "Note stored", false},
        {state(SignalType::saved), "Saved", false},
        {state(SignalType::error), "Error", true},
        {state(SignalType::auth), "Auth Required", true},
        {state(SignalType::warning, "Disk almost full"), "Disk almost full", false},
        {state(SignalType::refactoring), "Refactoring...", true},
        {state(SignalType::info), "Info", false},
        {state(SignalType::idle, "ignored"), "System Ready", false},
    };
    for (const Case& c : cases) {
        const SmartSignalHub::Look look = SmartSignalHub::lookFor(c.state, false, 0xFFFFFFFF, false);
        EXPECT_EQ(look.label, QString::fromUtf8(c.label)) << signalTypeName(c.state.type).toStdString();
        EXPECT_EQ(look.pulses, c.pulses) << signalTypeName(c.state.type).toStdString();
    }
    EXPECT_EQ(SmartSignalHub::lookFor(state(SignalType::saving), false, 0xFFFFFFFF, true).label, QStringLiteral("保存中..."));
    EXPECT_NEAR(SmartSignalHub::lookFor(state(SignalType::idle), true, 0xFF121212, false).color.alphaF(), 0.3, 0.01);
}

TEST(SmartSignalHubWidget, ShowsTheCurrentStateAtOnceFollowsChangesAndRunsTheAction)
{
    ManualClock clock;
    SignalService service(&clock);
    int runs = 0;
    service.emitSignal(SignalType::warning, QStringLiteral("Check the disk"), [&runs] { ++runs; });
    SmartSignalHub hub(&service);
    hub.resize(hub.sizeHint());
    hub.show();
    // Before any change arrives, the hub shows the channel's current state.
    EXPECT_EQ(hub.toolTip(), QStringLiteral("Check the disk"));
    EXPECT_FALSE(hub.pulsing());
    ui::click(&hub);
    EXPECT_EQ(runs, 1);

    service.emitSignal(SignalType::error, QStringLiteral("Write failed"));
    ASSERT_TRUE(ui::waitUntil([&] { return hub.toolTip() == QStringLiteral("Write failed"); }));
    EXPECT_TRUE(hub.pulsing());
    ui::settle(SmartSignalHub::kPulseMs / 2);
    EXPECT_LT(hub.dotOpacity(), 1.0);
    EXPECT_GE(hub.dotOpacity(), 0.4);
    // Without an action a click does nothing.
    ui::click(&hub);
    EXPECT_EQ(runs, 1);

    // Back to idle after the error's time.
    clock.advance(*signalResetDelayMs(SignalType::error));
    ASSERT_TRUE(ui::waitUntil([&] { return hub.toolTip() == QStringLiteral("System Ready"); }));
    EXPECT_FALSE(hub.pulsing());
}

} // namespace
