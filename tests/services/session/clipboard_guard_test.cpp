#include "services/session/clipboard_guard.h"

#include "utils/clock.h"

#include <gtest/gtest.h>

using namespace zn;

namespace {

struct FakeClipboard : ClipboardAccess {
    QString content;
    bool owned = false;
    int clears = 0;
    QString text() const override { return content; }
    void setText(const QString& text) override
    {
        content = text;
        clears += text.isEmpty() ? 1 : 0;
    }
    bool ownsClipboard() const override { return owned; }
    void programCopies(const QString& text) { content = text, owned = true; }
    void userCopiesElsewhere(const QString& text) { content = text, owned = false; }
};

} // namespace

TEST(ClipboardGuard, ClearsOnceAfterTheLastCopyButNeverWhatTheUserCopiedElsewhere)
{
    ManualClock clock;
    FakeClipboard board;
    bool onExit = true;
    ClipboardGuard guard({&board, &clock, [] { return qint64(30); }, [&onExit] { return onExit; }});

    board.programCopies(QStringLiteral("[[Plan]]"));
    guard.copied(QStringLiteral("[[Plan]]"));
    clock.advance(20'000);
    board.programCopies(QStringLiteral("[[Plan B]]"));
    guard.copied(QStringLiteral("[[Plan B]]")); // the delay starts over
    clock.advance(20'000);
    EXPECT_EQ(board.clears, 0);
    clock.advance(10'000);
    EXPECT_EQ(board.clears, 1);
    EXPECT_TRUE(board.content.isEmpty());

    // Copied elsewhere 25 s after our copy: left alone at 30 s and at exit.
    board.programCopies(QStringLiteral("secret"));
    guard.copied(QStringLiteral("secret"));
    clock.advance(25'000);
    board.userCopiesElsewhere(QStringLiteral("user's own text"));
    clock.advance(5'000);
    guard.clearOnExitIfNeeded();
    EXPECT_EQ(board.content, QStringLiteral("user's own text"));
    EXPECT_EQ(board.clears, 1);

    // Ownership unknown (some desktops) but the text is ours: cleared at exit.
    board.userCopiesElsewhere(QStringLiteral("ours again"));
    guard.copied(QStringLiteral("ours again"));
    guard.clearOnExitIfNeeded();
    EXPECT_TRUE(board.content.isEmpty());
    EXPECT_EQ(board.clears, 2);
}

TEST(ClipboardGuard, OffSettingsClearNothing)
{
    ManualClock clock;
    FakeClipboard board;
    ClipboardGuard guard({&board, &clock, [] { return qint64(0); }, [] { return false; }});
    board.programCopies(QStringLiteral("text"));
    guard.copied(QStringLiteral("text"));
    EXPECT_FALSE(guard.pending());
    clock.advance(3'600'000);
    guard.clearOnExitIfNeeded();
    EXPECT_EQ(board.content, QStringLiteral("text"));
}
