#include "pane_fixture.h"

#include "core/editor_pane/ime_corruption_tick.h"

using namespace zn;
using namespace zn::test;

class EditorPaneImeRecovery : public PaneFixture {};

// Nothing moves the clock here, so neither the editor's draft tick nor the write debounce can
// be what stores the text: only the recovery save.
TEST_F(EditorPaneImeRecovery, LostCompositionStoresTheNoteAtOnceAndAtMostEveryFiveSeconds)
{
    const QString id = storedNote({QStringLiteral("First line")});
    open(entryOf(id));
    typeParagraph(QStringLiteral("typed words"));
    ASSERT_FALSE(storedText(id).contains(QStringLiteral("typed words")));

    ImeCorruptionTick::instance().bump();
    ASSERT_TRUE(waitUntil([&] { return storedText(id).contains(QStringLiteral("typed words")); }));

    typeParagraph(QStringLiteral("second burst"));
    ImeCorruptionTick::instance().bump(); // within five seconds of the last recovery
    settle();
    EXPECT_FALSE(waitUntil([&] { return storedText(id).contains(QStringLiteral("second burst")); }, 300));

    clock.advance(EditorPane::kImeRecoveryGapMs);
    ImeCorruptionTick::instance().bump();
    EXPECT_TRUE(waitUntil([&] { return storedText(id).contains(QStringLiteral("second burst")); }));
}
