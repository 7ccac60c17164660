#include "block_test_host.h"

#include "widgets/rich_doc_editor/block_components.h"
#include "widgets/rich_doc_editor/blocks/note_footer_component.h"
#include "widgets/rich_doc_editor/blocks/note_header_widget.h"
#include "widgets/rich_editor/ui_events.h"

#include <QLineEdit>

#include <gtest/gtest.h>

using namespace zn;
using zn::test::BlockHost;

namespace {

struct HeaderFixture {
    QStringList titles;
    QList<std::optional<QString>> subtitles;
    int tagClicks = 0;
    int bodyFocusRequests = 0;
    std::shared_ptr<NoteHeaderHooks> hooks = std::make_shared<NoteHeaderHooks>();
    std::unique_ptr<BlockHost> host;

    HeaderFixture()
    {
        hooks->onTitleChanged = [this](const QString& t) { titles << t; };
        hooks->onSubtitleChanged = [this](const std::optional<QString>& s) { subtitles << s; };
        hooks->onTagsClicked = [this] { ++tagClicks; };
        hooks->onRequestEditorFocus = [this] { ++bodyFocusRequests; };
        NoteHeaderData d;
        d.noteId = QStringLiteral("n1");
        d.title = QStringLiteral("Trip plan");
        d.tags = {QStringLiteral("travel"), QStringLiteral("2024")};
        d.createdMs = QDateTime(QDate(2024, 3, 5), QTime(10, 0)).toMSecsSinceEpoch();
        d.isPinned = true;
        d.headerStyle = HeaderStyle::magazine; // a style with a subtitle
        RichDocEditorSettings s;
        s.markdown = QStringLiteral("Body text\n");
        s.headerNode = std::make_shared<NoteHeaderBlockNode>(d, hooks);
        host = std::make_unique<BlockHost>(s);
    }
    NoteHeaderWidget* widget()
    {
        auto* c = host->view().component(kVirtualHeaderId);
        return c ? dynamic_cast<NoteHeaderWidget*>(c->hostedWidget()) : nullptr;
    }
};

} // namespace

TEST(NoteHeader, TitleAndSubtitleAreCommittedThroughTheHooks)
{
    HeaderFixture f;
    NoteHeaderWidget* w = f.widget();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->titleField()->text(), "Trip plan");
    EXPECT_EQ(w->metadataText(), "Created 2024-03-05  ·  Pinned");

    w->titleField()->setFocus(Qt::MouseFocusReason);
    f.host->settle();
    EXPECT_TRUE(f.host->view().isCaretSuppressed());
    w->titleField()->end(false);
    test::keyClicks(w->titleField(), QStringLiteral(" a"));
    EXPECT_TRUE(f.titles.isEmpty()); // nothing leaves before the commit
    test::keyClick(w->titleField(), Qt::Key_Return, QStringLiteral("\r"));
    f.host->settle();
    EXPECT_EQ(f.titles, QStringList{"Trip plan a"});
    EXPECT_EQ(f.bodyFocusRequests, 1);

    // The subtitle commits when it loses the keyboard; an unchanged field commits nothing.
    w->subtitleField()->setFocus(Qt::MouseFocusReason);
    test::keyClicks(w->subtitleField(), QStringLiteral("day one"));
    f.host->view().setFocus(Qt::MouseFocusReason);
    f.host->settle();
    ASSERT_EQ(f.subtitles.size(), 1);
    EXPECT_EQ(f.subtitles.front(), QStringLiteral("day one"));
    EXPECT_FALSE(f.host->view().isCaretSuppressed());
    EXPECT_EQ(f.titles.size(), 1);

    // A new node from the pane reaches fields that are not being edited.
    NoteHeaderData d = std::dynamic_pointer_cast<const NoteHeaderBlockNode>(
                           f.host->document().nodeById(kVirtualHeaderId))->data();
    d.title = QStringLiteral("Renamed elsewhere");
    w->setNode(std::make_shared<NoteHeaderBlockNode>(d, f.hooks));
    EXPECT_EQ(w->titleField()->text(), "Renamed elsewhere");
}

TEST(NoteHeader, TagChipsOpenTheTagEditor)
{
    HeaderFixture f;
    NoteHeaderWidget* w = f.widget();
    ASSERT_NE(w, nullptr);
    const auto chips = w->tagChips();
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips[0].first, "travel");
    test::mouseClick(w, chips[1].second.center().toPoint());
    test::mouseClick(w, w->addTagRect().center().toPoint());
    EXPECT_EQ(f.tagClicks, 2);
}

TEST(NoteHeader, GeneratedDateTitlesAreRecognised)
{
    for (const char* yes : {"2024年3月5日 14:30", "2024 年 3 月 5 日14:30", "March 5, 2024 2:30 PM", "5 March 2024, 14:30",
                            "Mar 5 2024 14:30", "Sept 12 2024 9:05am"})
        EXPECT_TRUE(looksLikeDefaultDateTitle(QString::fromUtf8(yes))) << yes;
    for (const char* no : {"Mar 5, 2024", "2024-03-05 14:30", "Meeting March 5, 2024 2:30 PM"})
        EXPECT_FALSE(looksLikeDefaultDateTitle(QString::fromUtf8(no))) << no;
}

TEST(NoteFooter, TabsExpandTheLinksAndARowOpensItsNote)
{
    QStringList opened;
    auto hooks = std::make_shared<NoteFooterHooks>();
    hooks->onOpenNote = [&](const QString& id, const QString&) { opened << id; };
    hooks->onOpenNoteAtBlock = [&](const QString& id, const QString&, const QString& block) { opened << id + "#" + block; };
    RichDocEditorSettings s;
    s.markdown = QStringLiteral("Body text\n");
    s.footerNode = std::make_shared<NoteFooterBlockNode>(
        QStringLiteral("n1"), QList<BacklinkEntry>{{"a", "Alpha", std::nullopt, true}},
        QList<BacklinkEntry>{{"b", "Beta", QStringLiteral("blk1"), true}, {"c", "c", std::nullopt, false}}, hooks);
    BlockHost h(s);
    auto* footer = dynamic_cast<NoteFooterComponent*>(h.view().component(kVirtualFooterId));
    ASSERT_NE(footer, nullptr);
    EXPECT_FALSE(footer->isExpanded());
    const qreal collapsed = footer->size().height();

    h.clickInNode(kVirtualFooterId, footer->tabRect(NoteFooterComponent::Direction::outgoing).center());
    footer = dynamic_cast<NoteFooterComponent*>(h.view().component(kVirtualFooterId));
    EXPECT_TRUE(footer->isExpanded());
    EXPECT_EQ(footer->direction(), NoteFooterComponent::Direction::outgoing);
    EXPECT_GT(footer->size().height(), collapsed);
    ASSERT_EQ(footer->rows().size(), 2);
    h.clickInNode(kVirtualFooterId, footer->rows()[0].second.center());
    test::wait(20);
    EXPECT_EQ(opened, QStringList{"b#blk1"});
    // The header row folds the panel again.
    h.clickInNode(kVirtualFooterId, footer->headerRect().center() + QPointF(footer->headerRect().width() / 3, 0));
    EXPECT_FALSE(dynamic_cast<NoteFooterComponent*>(h.view().component(kVirtualFooterId))->isExpanded());
}
