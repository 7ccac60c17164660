#include "core/tabs/tab_record.h"
#include "core/tabs/tab_strip_layout.h"
#include "models/note_entry.h"

#include <gtest/gtest.h>

using namespace zn;

namespace {

TabRecord row(const QString& names, int active)
{
    std::vector<TabRecord::Note> notes;
    for (QChar c : names)
        notes.push_back(std::make_shared<NoteEntry>(QStringLiteral("/v/notes/") + c + QStringLiteral(".md.enc"), NoteMeta{}, QString()));
    TabRecord r;
    r.restore(std::move(notes), active);
    return r;
}

QString tabNames(const TabRecord& r)
{
    QString out;
    for (const auto& n : r.tabs())
        out += n->id();
    return out;
}

QString current(const TabRecord& r) { return r.current() ? r.current()->id() : QStringLiteral("-"); }

TEST(TabRecordTest, ClosingATabFollowsTheSuccessorRule)
{
    struct Case {
        const char* tabs;
        int active;
        int closed;
        int wantActive;
        const char* wantCurrent;
    };
    const Case cases[] = {
        {"ABC", 1, 1, 1, "C"}, // the active middle tab: its right neighbour
        {"ABC", 2, 2, 1, "B"}, // the active last tab: its left neighbour
        {"ABC", 2, 0, 1, "C"}, // a tab left of the active one: same note, index shifts
        {"ABC", 0, 2, 0, "A"}, // a tab right of the active one: nothing changes
        {"A", 0, 0, 0, "-"},   // the only tab: empty row
    };
    for (const Case& c : cases) {
        TabRecord r = row(QString::fromLatin1(c.tabs), c.active);
        ASSERT_TRUE(r.removeAt(c.closed)) << c.tabs << c.closed;
        EXPECT_EQ(r.activeIndex(), c.wantActive) << c.tabs << " close " << c.closed;
        EXPECT_EQ(current(r), QString::fromLatin1(c.wantCurrent)) << c.tabs << " close " << c.closed;
    }
    TabRecord r = row(QStringLiteral("AB"), 0);
    EXPECT_FALSE(r.removeAt(2));
    EXPECT_FALSE(r.removeAt(-1));
    EXPECT_EQ(tabNames(r), QStringLiteral("AB"));
}

TEST(TabRecordTest, ReorderPutsTheDraggedTabBeforeTheTargetAndKeepsTheActiveNote)
{
    struct Case {
        int active, from, to;
        const char* want;
        int wantActive;
    };
    const Case cases[] = {
        {0, 0, 2, "BACD", 1}, // the dragged tab is active: it stays active at its new place
        {0, 3, 1, "ADBC", 0},
        {3, 0, 1, "ABCD", 3}, // onto its right neighbour: no move
        {3, 0, 2, "BACD", 3}, // two tabs left of the active one: index unchanged
        {2, 3, 0, "DABC", 3},
        {1, 1, 1, "ABCD", 1}, // onto itself
    };
    for (const Case& c : cases) {
        TabRecord r = row(QStringLiteral("ABCD"), c.active);
        const QString before = current(r);
        r.reorder(c.from, c.to);
        EXPECT_EQ(tabNames(r), QString::fromLatin1(c.want)) << c.from << "->" << c.to;
        EXPECT_EQ(r.activeIndex(), c.wantActive) << c.from << "->" << c.to;
        EXPECT_EQ(current(r), before);
    }
}

TEST(TabRecordTest, BulkClosesCyclingAndOpening)
{
    TabRecord r = row(QStringLiteral("ABCD"), 3);
    EXPECT_FALSE(r.removeRightOf(3)); // nothing right of the last tab
    ASSERT_TRUE(r.removeRightOf(0));
    EXPECT_EQ(tabNames(r), QStringLiteral("A"));
    EXPECT_EQ(current(r), QStringLiteral("A"));

    r = row(QStringLiteral("ABCD"), 1);
    ASSERT_TRUE(r.keepOnly(2));
    EXPECT_EQ(tabNames(r), QStringLiteral("C"));
    EXPECT_EQ(r.activeIndex(), 0);
    EXPECT_FALSE(r.keepOnly(4));

    r = row(QStringLiteral("ABC"), 2);
    r.next();
    EXPECT_EQ(current(r), QStringLiteral("A"));
    r.previous();
    EXPECT_EQ(current(r), QStringLiteral("C"));

    // A note already open is activated, not opened twice; restore drops duplicates and clamps.
    r.openAndActivate(std::make_shared<NoteEntry>(QStringLiteral("/v/notes/A.md.enc"), NoteMeta{}, QString()));
    EXPECT_EQ(tabNames(r), QStringLiteral("ABC"));
    EXPECT_EQ(r.activeIndex(), 0);
    r = row(QStringLiteral("ABAC"), 9);
    EXPECT_EQ(tabNames(r), QStringLiteral("ABC"));
    EXPECT_EQ(r.activeIndex(), 2);
}

TEST(TabRecordTest, TabWidthsShareTheStrip)
{
    EXPECT_EQ(tabWidths(1000, 1).active, 200);
    EXPECT_EQ(tabWidths(100, 1).active, 80);
    EXPECT_EQ(tabWidths(345, 3).inactive, 100);
    EXPECT_EQ(tabWidths(600, 20).inactive, 48);
}

} // namespace
