// The sidebar's list bodies, focus area, filter panel and signals bar on a real vault, as
// a user drives them: tabs, chips and group rows clicked with the mouse.
#include "services/derived/derived_service.h"
#include "services/derived/derived_vault_ops.h"
#include "services/library/note_list_model.h"
#include "widgets/library/filter_panel.h"
#include "widgets/library/focus_stack.h"
#include "widgets/library/library_sidebar.h"
#include "widgets/library/note_group_tree.h"
#include "widgets/library/pill_chip.h"
#include "widgets/library/signals_bar.h"

#include "services/vault_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

namespace zn {
namespace {

using namespace zn::test;
using ojson = nlohmann::ordered_json;

constexpr qint64 kDay = 24LL * 3600 * 1000;

struct Spec {
    const char* title;
    int daysAgo;
    bool pinned = false;
    const char* kind = "note";
    std::optional<int> dueDaysAgo = std::nullopt;
};

class LibraryViewsTest : public VaultFixture {
protected:
    qint64 now = QDateTime(QDate(2026, 3, 10), QTime(15, 0)).toMSecsSinceEpoch();
    QMap<QString, QString> ids; // title → id
    DerivedService derived;
    NoteListModel model;
    std::unique_ptr<LibrarySidebar> sidebar;

    void SetUp() override
    {
        VaultFixture::SetUp();
        const Spec specs[] = {
            {"Plan today", 0},
            {"Pinned roadmap", 1, true},
            {"Pinned budget", 3, true},
            {"Weekly review", 5},
            {"Old trip", 40},
            {"Overdue task", 2, false, "task", 2},
            {"Last year", 400},
        };
        std::vector<std::pair<QString, EncryptedRepo::RecordChange>> changes;
        for (const Spec& s : specs) {
            const QString title = QString::fromUtf8(s.title);
            auto record = must(repo->create(QStringLiteral("note"), {}, title));
            must(repo->writePrimaryJson(record->id, primaryWithText(record->id, QStringLiteral("words of ") + title)));
            ids.insert(title, record->id);
            const qint64 when = now - s.daysAgo * kDay;
            const Spec copy = s;
            const qint64 base = now;
            changes.emplace_back(record->id, [copy, when, base](IndexRecord& r) {
                r.createdMs = when;
                r.updatedMs = when;
                r.pinned = copy.pinned;
                r.kind = QString::fromLatin1(copy.kind);
                if (copy.dueDaysAgo)
                    r.dueDateMs = base - *copy.dueDaysAgo * kDay;
            });
        }
        must(repo->batchUpdateMeta(changes, true));
        const DerivedVaultOps ops = DerivedVaultOps::forRepo(repo.get());
        must(derived.init(ops.loadBlob, ops.listNoteIds, ops.noteLoader, ops.persistBlob));
        must(derived.rebuildAll());
        model.setClock([this] { return now; });
        model.setDerivedService(&derived);
        model.setNotes(must(scanVault(repo.get(), {})));
        sidebar = std::make_unique<LibrarySidebar>(&model);
        sidebar->setChinese(false);
        sidebar->resize(380, 720);
        sidebar->show();
        QApplication::setActiveWindow(sidebar.get());
        QApplication::processEvents();
    }

    template <typename T>
    T* child(const char* name) const
    {
        T* w = sidebar->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // The parts rebuild after each change: wait for the shown widget of that name.
    template <typename T>
    static T* visibleChild(QWidget* root, const char* name)
    {
        T* found = nullptr;
        const bool ok = QTest::qWaitFor([&] {
            found = nullptr;
            for (T* w : root->findChildren<T*>(QString::fromLatin1(name)))
                if (w->isVisible())
                    found = w;
            return found != nullptr;
        }, 2000);
        EXPECT_TRUE(ok) << name;
        return found;
    }

    void click(QWidget* w)
    {
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        QApplication::processEvents();
    }

    void clickItem(QTreeWidgetItem* item)
    {
        NoteGroupTree* tree = sidebar->groupTree();
        tree->scrollToItem(item);
        const QRect r = tree->visualItemRect(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        QApplication::processEvents();
    }

    void shoot(const char* name, bool dark)
    {
        QPalette pal;
        if (dark) {
            for (auto role : {QPalette::Window, QPalette::Base})
                pal.setColor(role, QColor(0x1E1F22));
            for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
                pal.setColor(role, QColor(0xE6E1E5));
            pal.setColor(QPalette::Button, QColor(0x2B2D31));
            pal.setColor(QPalette::PlaceholderText, QColor(0x9A9AA0));
            pal.setColor(QPalette::Highlight, QColor(0x8FB58A));
        } else {
            pal.setColor(QPalette::Window, QColor(0xF7F8F4));
            pal.setColor(QPalette::Base, QColor(0xF7F8F4));
            pal.setColor(QPalette::Text, QColor(0x1B1C18));
            pal.setColor(QPalette::WindowText, QColor(0x1B1C18));
            pal.setColor(QPalette::Highlight, QColor(0x5B7553));
        }
        sidebar->setPalette(pal);
        sidebar->setAutoFillBackground(true);
        QApplication::processEvents();
        EXPECT_TRUE(sidebar->grab().save(artifactPath(QStringLiteral("%1_%2.png").arg(QLatin1String(name), dark ? "dark" : "light"))));
    }
};

TEST_F(LibraryViewsTest, CardsTabShowsTheSameNotesAsCardsThatOpenOnClick)
{
    QStringList opened;
    QObject::connect(sidebar.get(), &LibrarySidebar::noteActivated, [&](const QString& id) { opened.append(id); });
    click(sidebar->modeTab(ListMode::cardGrid));
    EXPECT_EQ(sidebar->listMode(), ListMode::cardGrid);
    QListView* grid = sidebar->cardGrid();
    ASSERT_TRUE(grid->isVisible());
    EXPECT_FALSE(sidebar->listView()->isVisible());
    EXPECT_EQ(grid->model()->rowCount(), 7);
    QApplication::processEvents(); // the grid lays its cards out on its own
    // Cards show the start of the note's text from the derived index.
    EXPECT_EQ(model.index(0).data(NoteListModel::PreviewRole).toString(), "words of Pinned roadmap");
    // Two cards side by side in a 380-pixel sidebar.
    EXPECT_EQ(grid->visualRect(model.index(0)).top(), grid->visualRect(model.index(1)).top());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(model.index(1)).center());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.last(), model.index(1).data(NoteListModel::IdRole).toString());
    shoot("library_cards", false);
    shoot("library_cards", true);
}

TEST_F(LibraryViewsTest, DateTreeGroupsByYearMonthDayWithThePinnedCardFirst)
{
    click(sidebar->modeTab(ListMode::dateTree));
    NoteGroupTree* tree = sidebar->groupTree();
    ASSERT_TRUE(tree->isVisible());
    ASSERT_EQ(tree->topLevelItemCount(), 3); // pinned card, 2026, 2025
    QTreeWidgetItem* card = tree->topLevelItem(0);
    EXPECT_TRUE(card->text(0).startsWith("Pinned Notes"));
    ASSERT_EQ(card->childCount(), 2); // the newest pinned note and "Expand More (1)"
    EXPECT_EQ(card->child(0)->data(0, NoteListModel::IdRole).toString(), ids["Pinned roadmap"]);
    EXPECT_EQ(card->child(1)->text(0), "Expand More (1)");
    clickItem(card->child(1));
    card = tree->topLevelItem(0);
    ASSERT_EQ(card->childCount(), 3);
    EXPECT_EQ(card->child(2)->text(0), "Fold Up");

    EXPECT_EQ(tree->topLevelItem(1)->text(0), "2026");
    EXPECT_EQ(tree->topLevelItem(2)->text(0), "2025");
    QTreeWidgetItem* year = tree->itemForKey("Y2026");
    EXPECT_FALSE(year->isExpanded());
    clickItem(year);
    QTreeWidgetItem* march = tree->itemForKey("Y2026-M3");
    ASSERT_NE(march, nullptr);
    EXPECT_EQ(march->text(0), "Mar  ·  Total 5 notes");
    clickItem(march);
    QTreeWidgetItem* day = tree->itemForKey("D2026-03-10");
    ASSERT_NE(day, nullptr);
    EXPECT_FALSE(day->isExpanded());
    clickItem(day);
    EXPECT_TRUE(tree->itemForKey("D2026-03-10")->isExpanded());
    EXPECT_EQ(tree->noteIdsUnder("D2026-03-10"), QStringList{ids["Plan today"]});

    // Expansion survives a search; choosing the tab again starts collapsed.
    QTest::keyClicks(sidebar->searchField(), "plan");
    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 1, 2000);
    EXPECT_TRUE(tree->itemForKey("D2026-03-10")->isExpanded());
    shoot("library_date_tree", false);
    shoot("library_date_tree", true);
    sidebar->searchField()->clear();
    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 7, 2000);
    click(sidebar->modeTab(ListMode::titles));
    click(sidebar->modeTab(ListMode::dateTree));
    EXPECT_FALSE(tree->itemForKey("Y2026")->isExpanded());
}

TEST_F(LibraryViewsTest, DayGroupsListUnpinnedNotesByDayUnderThePinnedCard)
{
    sidebar->setListMode(ListMode::flat);
    NoteGroupTree* tree = sidebar->groupTree();
    ASSERT_TRUE(tree->isVisible());
    ASSERT_EQ(tree->topLevelItemCount(), 1 + 5); // the card and five days with unpinned notes
    EXPECT_EQ(tree->topLevelItem(1)->data(0, NoteGroupTree::kKeyRole).toString(), "2026-03-10");
    EXPECT_EQ(tree->topLevelItem(5)->data(0, NoteGroupTree::kKeyRole).toString(), dayKey(QDate(2026, 3, 10).addDays(-400)));
    EXPECT_FALSE(tree->topLevelItem(1)->isExpanded());
    clickItem(tree->topLevelItem(1));
    EXPECT_TRUE(tree->topLevelItem(1)->isExpanded());
    // Pinned only: no card, and the pinned notes alone in their days.
    LibraryFilters f;
    f.pinnedOnly = true;
    model.setFilters(f);
    QApplication::processEvents();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->data(0, NoteGroupTree::kKeyRole).toString(), "2026-03-09");
}

TEST_F(LibraryViewsTest, FocusPillsCountAndNarrowTheListAndToggleOff)
{
    FocusStack* focus = sidebar->focusStack();
    ASSERT_TRUE(focus->isVisible());
    auto pill = [&](const char* name) { return visibleChild<PillChip>(focus, name); };
    EXPECT_EQ(pill("focusToday")->text(), "Today 1");
    EXPECT_EQ(pill("focusRecent7")->text(), "Last 7 days 4");
    EXPECT_EQ(pill("focusPinned")->text(), "Pinned 2");
    click(pill("focusPinned"));
    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 2, 2000);
    EXPECT_EQ(model.filters().focus, FocusFilter::pinned);
    EXPECT_TRUE(pill("focusPinned")->isSelected());
    EXPECT_EQ(pill("focusToday")->text(), "Today 1"); // counts ignore the focus filter
    click(pill("focusPinned"));
    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 7, 2000);
    EXPECT_EQ(model.filters().focus, FocusFilter::none);
    // Opened, the three latest notes preview, and open on a click.
    EXPECT_TRUE(focus->isCollapsed());
    click(visibleChild<QToolButton>(focus, "focusCollapse"));
    QTRY_VERIFY_WITH_TIMEOUT(!focus->isCollapsed(), 2000);
    ASSERT_NE(visibleChild<QToolButton>(focus, "focusPreview"), nullptr);
    QList<QToolButton*> previews;
    for (QToolButton* b : focus->findChildren<QToolButton*>("focusPreview"))
        if (b->isVisible())
            previews.append(b);
    ASSERT_EQ(previews.size(), 3);
    QStringList opened;
    QObject::connect(sidebar.get(), &LibrarySidebar::noteActivated, [&](const QString& id) { opened.append(id); });
    click(previews.first());
    EXPECT_EQ(opened, QStringList{ids["Plan today"]});
}

TEST_F(LibraryViewsTest, FilterPanelChipsNarrowTheListCountAndClear)
{
    click(sidebar->filterButton());
    ASSERT_TRUE(sidebar->filterPanelOpen());
    FilterPanel* panel = sidebar->filterPanel();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->findChild<QWidget*>("filterCardStatus"), nullptr);
    auto chip = [&](const QString& name) { return visibleChild<PillChip>(panel, name.toLatin1().constData()); };
    click(chip(QStringLiteral("filterKind_%1").arg(int(NoteKind::task))));
    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 1, 2000);
    EXPECT_EQ(model.filters().kind, NoteKind::task);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->findChild<QWidget*>("filterCardStatus") != nullptr; }, 2000));
    click(chip("filterStatus_completed"));
    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 0, 2000);
    click(chip("filterStatus_completed")); // again: no status
    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 1, 2000);
    EXPECT_FALSE(model.filters().taskStatus.has_value());
    EXPECT_EQ(sidebar->filterButton()->text(), "⚲ 1");

    click(chip("filterAllTypes"));
    click(chip("filterPinnedOnly"));
    click(chip("filterShowHidden"));
    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 2, 2000);
    EXPECT_EQ(model.filters().activeDimensionCount(), 1);

    // A picked day becomes the range, shown as its own chip.
    panel->setPickers([](QWidget*, QDate) { return std::optional<QDate>(QDate(2026, 3, 7)); }, {});
    click(chip("filterSelectDay"));
    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 1, 2000); // the pinned budget, three days ago
    EXPECT_EQ(chip("filterRangeChip")->text(), "2026-03-07 — 2026-03-07");
    shoot("library_filter_panel", false);
    shoot("library_filter_panel", true);

    QStringList messages;
    QObject::connect(sidebar.get(), &LibrarySidebar::message, [&](const QString& m) { messages.append(m); });
    QTest::keyClicks(sidebar->searchField(), "budget");
    auto* clear = visibleChild<QPushButton>(panel, "filterClearAll");
    ASSERT_NE(clear, nullptr);
    click(clear);
    QTRY_VERIFY_WITH_TIMEOUT(model.filters() == LibraryFilters{}, 2000);
    EXPECT_EQ(messages, QStringList{"Filters cleared"});
    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 1, 2000); // the search stays
    EXPECT_EQ(sidebar->searchField()->text(), "budget");

    // Escape inside the sidebar leaves the panel for the list.
    sidebar->searchField()->setFocus();
    QTest::keyClick(sidebar->searchField(), Qt::Key_Escape);
    EXPECT_FALSE(sidebar->filterPanelOpen());
    EXPECT_TRUE(sidebar->listView()->isVisible());
}

TEST_F(LibraryViewsTest, SignalsBarCountsNotesInViewAndOverdueTasks)
{
    SignalsBar* bar = sidebar->signalsBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->countText(), "7 notes");
    EXPECT_EQ(bar->bellText(), "1");
    LibraryFilters f;
    f.kind = NoteKind::journal;
    model.setFilters(f);
    QApplication::processEvents();
    EXPECT_FALSE(bar->isVisible()); // nothing to count
}

} // namespace
} // namespace zn
