#include "services/tags/tag_note_rewriter.h"
#include "services/tags/tag_service_v2.h"
#include "services/vault_fixture.h"
#include "tag_widget_support.h"
#include "widgets/library/tag_panel.h"
#include "widgets/library/tag_tree_view.h"

#include <QSignalSpy>
#include <QTest>

namespace zn::test {
namespace {

class TagTreeViewTest : public VaultFixture {
protected:
    std::unique_ptr<TagServiceV2> tags;
    std::unique_ptr<TagTreeView> view;

    void SetUp() override
    {
        VaultFixture::SetUp();
        tags = std::make_unique<TagServiceV2>();
        EncryptedRepo* r = repo.get();
        must(tags->loadForVault(root(), [r]() -> std::optional<SecretKey> { return r->masterKey(); }));
        tags->setRenameInNotes([r](QString a, QString b) { return renameTagInNotes(r, a, b); });
        must(tags->createTag("Work", "Work"));
        must(tags->createTag("Home", "Home"));
        must(tags->createTag("Launch", "Launch", {"Work"}));
        must(tags->createTag("Ideas", "Ideas", {"Work"}));
        view = std::make_unique<TagTreeView>();
        view->setService(tags.get());
        view->setNotes({{"n1", "Plan", {"Launch"}, 3}, {"n2", "Groceries", {"Home"}, 2}, {"n3", "Loose", {}, 1}});
        view->resize(320, 420);
        view->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        view.reset();
        must(tags->flushPendingSaves());
    }

    QPoint rowPoint(const QString& tagId, double fraction = 0.5)
    {
        const QRect r = view->rowRect("taggraph:" + tagId);
        EXPECT_FALSE(r.isEmpty()) << tagId.toStdString();
        return QPoint(r.center().x(), r.top() + int(r.height() * fraction));
    }

    void drag(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers release = Qt::NoModifier)
    {
        QWidget* vp = view->viewport();
        QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(vp, from + QPoint(0, 6));
        QTest::mouseMove(vp, to);
        QTest::mouseRelease(vp, Qt::LeftButton, release, to);
    }
};

TEST_F(TagTreeViewTest, ShowsEachTagOnceWithCountsAndTheUntaggedGroupFirst)
{
    const auto& rows = view->tree().rows;
    QStringList keys;
    for (const TagTreeRow& r : rows)
        keys.append(r.key);
    EXPECT_EQ(keys, QStringList({"taggraph:(Untagged)", "taggraph:Home", "taggraph:Work"}));
    EXPECT_EQ(rows[2].subtreeCount, 1);
    EXPECT_EQ(rows[2].directCount, 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint("Work"));
    EXPECT_TRUE(view->isExpanded("taggraph:Work"));
    EXPECT_FALSE(view->rowRect("taggraph:Launch").isEmpty());
}

TEST_F(TagTreeViewTest, CtrlDropMovesATagUnderAnotherAndTheStripMakesItARoot)
{
    drag(rowPoint("Home"), rowPoint("Work"), Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tags->graph().getNode("Home")->parents == QStringList{"Work"}; }, 5000));

    view->setExpanded("taggraph:Work", true);
    drag(rowPoint("Home"), view->stripRect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return tags->graph().getNode("Home")->parents.isEmpty(); }, 5000));
    EXPECT_TRUE(tags->graph().getRoots().contains("Home"));
}

TEST_F(TagTreeViewTest, AParentNeverDropsIntoItsOwnSubtree)
{
    view->setExpanded("taggraph:Work", true);
    QSignalSpy messages(view.get(), &TagTreeView::message);
    drag(rowPoint("Work"), rowPoint("Launch"), Qt::ControlModifier);
    QTest::qWait(50);
    EXPECT_TRUE(tags->graph().getNode("Work")->parents.isEmpty());
    EXPECT_TRUE(tags->graph().getNode("Launch")->parents == QStringList{"Work"});
}

TEST_F(TagTreeViewTest, DropOnASiblingsHalvesReordersAndOtherBranchesNeedCtrl)
{
    view->setExpanded("taggraph:Work", true);
    // Ideas onto the upper half of Launch: Ideas first.
    drag(rowPoint("Ideas"), rowPoint("Launch", 0.2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tags->graph().getNode("Ideas")->sortOrder == 100; }, 5000));
    EXPECT_EQ(tags->graph().getNode("Launch")->sortOrder, 200);
    EXPECT_EQ(view->sortMode(), TagSortMode::custom);
    // Launch onto Home's lower half, without Ctrl: another branch, nothing moves.
    QSignalSpy messages(view.get(), &TagTreeView::message);
    drag(rowPoint("Launch"), rowPoint("Home", 0.8));
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.count() == 1; }, 5000));
    EXPECT_EQ(messages.at(0).at(0).toString(), QStringLiteral("Hold Ctrl and drag to add a membership"));
    EXPECT_EQ(tags->graph().getNode("Launch")->parents, QStringList({"Work"}));
}

TEST_F(TagTreeViewTest, RenamingToAnExistingNameMergesAndNotesFollow)
{
    const QString note = must(repo->create("note", {"Ideas"}, "T"))->id;
    must(view->renameOrMerge("Ideas", "Home"));
    EXPECT_FALSE(tags->graph().getNode("Ideas")->isLive());
    for (const auto& r : must(repo->list())) {
        if (r->id == note) {
            EXPECT_EQ(r->tags, QStringList({"Home"}));
        }
    }
}

TEST_F(TagTreeViewTest, ShotsOfTheTreeInLightAndDark)
{
    tags->setStyle("Work", TagStyle::fromSemantic(SemanticColor::work));
    must(tags->addParent("Launch", "Home"));
    view->setExpanded("taggraph:Work", true);
    view->setExpanded("taggraph:Launch", true);
    for (const bool dark : {false, true}) {
        TagPanel panel;
        panel.setPalette(tags::tagTestPalette(dark));
        panel.setAutoFillBackground(true);
        panel.setService(tags.get());
        panel.setNotes({{"n1", "Launch plan", {"Launch"}, 3}, {"n2", "Groceries", {"Home"}, 2},
                        {"n3", "Loose thought", {}, 1}, {"n4", "Brainstorm", {"Ideas", "Launch"}, 4}});
        panel.tree()->expandToLevel(3);
        panel.resize(320, 420);
        panel.show();
        QApplication::processEvents();
        tags::tagShot(&panel, dark ? "tag_tree_dark.png" : "tag_tree_light.png");
    }
}

} // namespace
} // namespace zn::test
