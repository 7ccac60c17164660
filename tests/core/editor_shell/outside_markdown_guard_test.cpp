#include "core/editor/codec/reload_selection_anchor.h"
#include "core/editor_shell/outside_markdown_guard.h"
#include "utils/clock.h"

#include <gtest/gtest.h>

using namespace zn;

namespace {

constexpr qint64 kSec = 1000;

struct GuardCase {
    const char* name;
    bool markEcho;              // the editor handed "# New\n" out itself
    qint64 echoAgeMs;           // how long ago
    std::optional<qint64> tableAgoMs;
    std::optional<qint64> keyAgoMs;
    bool focusInside;
    const char* incoming;
    OutsideMarkdownDecision expected;
};

} // namespace

TEST(OutsideMarkdownGuard, TellsOwnEchoesAndLocalWorkFromOutsideChanges)
{
    const std::vector<GuardCase> cases = {
        {"own echo within 180 s", true, 179 * kSec, {}, {}, false, "# New\r\n", OutsideMarkdownDecision::ownEcho},
        {"own echo beats typing", true, 1 * kSec, {}, 1 * kSec, true, "# New\n", OutsideMarkdownDecision::ownEcho},
        {"stale echo compared with the last export", true, 180 * kSec, {}, {}, false, "# New\n",
         OutsideMarkdownDecision::reload},
        {"same as last export", false, 0, {}, {}, false, "old text\n\n", OutsideMarkdownDecision::unchanged},
        {"table edit 44 s ago", false, 0, 44 * kSec, {}, false, "other", OutsideMarkdownDecision::tableEditRace},
        {"table edit 45 s ago", false, 0, 45 * kSec, {}, false, "other", OutsideMarkdownDecision::reload},
        {"typed 3 s ago", false, 0, {}, 3 * kSec, false, "other", OutsideMarkdownDecision::typing},
        {"typed 6 s ago, focus elsewhere", false, 0, {}, 6 * kSec, false, "other", OutsideMarkdownDecision::reload},
        {"typed 6 s ago, focus inside", false, 0, {}, 6 * kSec, true, "other", OutsideMarkdownDecision::focusInside},
        {"fresh echo of other text is no echo", true, 1 * kSec, {}, {}, false, "other",
         OutsideMarkdownDecision::reload},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        ExternalEchoGuard echo(clock);
        if (c.markEcho)
            echo.mark(QStringLiteral("# New\n"));
        clock.advance(c.echoAgeMs);
        OutsideMarkdownInput in;
        in.markdown = QString::fromUtf8(c.incoming);
        in.lastExported = QStringLiteral("old text\n");
        in.nowMs = clock.nowMs();
        if (c.tableAgoMs)
            in.lastTableMutationMs = in.nowMs - *c.tableAgoMs;
        if (c.keyAgoMs)
            in.lastKeyEventMs = in.nowMs - *c.keyAgoMs;
        in.focusInside = c.focusInside;
        EXPECT_EQ(toString(OutsideMarkdownGuard::decide(in, echo)), toString(c.expected));
    }
}

TEST(OutsideMarkdownGuard, AnEchoIsConsumedOnce)
{
    ManualClock clock;
    ExternalEchoGuard echo(clock);
    echo.mark(QStringLiteral("text\n"));
    OutsideMarkdownInput in;
    in.markdown = QStringLiteral("text\n");
    in.lastExported = QStringLiteral("before\n");
    in.nowMs = clock.nowMs();
    EXPECT_EQ(OutsideMarkdownGuard::decide(in, echo), OutsideMarkdownDecision::ownEcho);
    EXPECT_EQ(OutsideMarkdownGuard::decide(in, echo), OutsideMarkdownDecision::reload);
}
