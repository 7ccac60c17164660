// The note header's styles: which parts each shows, its top margin, the fold of the
// metadata row, the cover's load and its buttons, and a picture of each style.
#include "block_test_host.h"

#include "core/editor/blocks/header_style.h"
#include "widgets/rich_doc_editor/block_components.h"
#include "widgets/rich_doc_editor/blocks/note_header_widget.h"
#include "widgets/rich_editor/ui_events.h"

#include <QApplication>
#include <QBuffer>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace zn;
using zn::test::BlockHost;

namespace {

TEST(HeaderStyle, IdsDensitiesAndTopMargins)
{
    EXPECT_EQ(headerStyleFromId(QStringLiteral("Magazine")), HeaderStyle::defaultStyle);
    EXPECT_EQ(headerStyleFromId(QStringLiteral("academic")), HeaderStyle::academic);
    EXPECT_FALSE(headerStyleFromId(QString()).has_value());
    EXPECT_FALSE(headerStyleFromId(std::nullopt).has_value());
    EXPECT_EQ(headerStyleOfPreset(QStringLiteral("nope")), HeaderStyle::defaultStyle);
    EXPECT_EQ(headerDensityFromId(QStringLiteral("dense")), HeaderDensity::comfortable);
    EXPECT_EQ(headerDensityFromId(QStringLiteral("expanded")), HeaderDensity::expanded);
    struct Margin {
        HeaderDensity density;
        HeaderStyle style;
        double width;
        double expected;
    };
    for (const Margin& m : {Margin{HeaderDensity::comfortable, HeaderStyle::defaultStyle, 800, 40},
                            Margin{HeaderDensity::compact, HeaderStyle::minimal, 500, 11.52},
                            Margin{HeaderDensity::expanded, HeaderStyle::academic, 1300, 93.6},
                            Margin{HeaderDensity::comfortable, HeaderStyle::magazine, 1200, 44},
                            Margin{HeaderDensity::comfortable, HeaderStyle::newspaper, 600, 44}})
        EXPECT_NEAR(calculateHeaderTopMargin(m.density, m.style, m.width), m.expected, 1e-9) << m.width;
    EXPECT_EQ(availableHeaderStyles().size(), 6);
    EXPECT_FALSE(availableHeaderStyles().contains(HeaderStyle::creative));
}

QByteArray headerCoverPng()
{
    QImage image(400, 200, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 400, 200);
    g.setColorAt(0, QColor(0x2E, 0x7D, 0x32));
    g.setColorAt(1, QColor(0x15, 0x65, 0xC0));
    p.fillRect(image.rect(), g);
    p.end();
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return bytes;
}

struct StyledHeader {
    std::shared_ptr<NoteHeaderHooks> hooks = std::make_shared<NoteHeaderHooks>();
    std::unique_ptr<BlockHost> host;

    explicit StyledHeader(HeaderStyle style, std::function<void(NoteHeaderData&)> adjust = {}, bool dark = false)
    {
        NoteHeaderData d;
        d.noteId = QStringLiteral("n1");
        d.title = QStringLiteral("Notes on river birds");
        d.tags = {QStringLiteral("field"), QStringLiteral("birds")};
        d.createdMs = QDateTime(QDate(2024, 3, 5), QTime(10, 0)).toMSecsSinceEpoch();
        d.headerStyle = style;
        d.subtitle = QStringLiteral("A spring survey along the weir");
        d.authorLine = QStringLiteral("R. Lee · Field station");
        d.abstractText = QStringLiteral("Counts of herons, kingfishers and dippers over six mornings.");
        hooks->onTagsClicked = [] {};
        if (adjust)
            adjust(d);
        RichDocEditorSettings s;
        s.markdown = QStringLiteral("The first paragraph of the body.\n\nA second paragraph.\n");
        if (dark) {
            s.paperColorHex = QStringLiteral("#1E1F22");
            s.fontColorHex = QStringLiteral("#E6E6E6");
        }
        s.headerNode = std::make_shared<NoteHeaderBlockNode>(d, hooks);
        host = std::make_unique<BlockHost>(s, QSize(760, 760));
    }
    NoteHeaderWidget* widget() const
    {
        auto* c = host->view().component(kVirtualHeaderId);
        return c ? dynamic_cast<NoteHeaderWidget*>(c->hostedWidget()) : nullptr;
    }
};

TEST(HeaderStyle, EachStyleShowsItsOwnParts)
{
    struct Parts {
        HeaderStyle style;
        bool subtitle, author, abstract, cover;
    };
    for (const Parts& p : {Parts{HeaderStyle::defaultStyle, false, false, false, false},
                           Parts{HeaderStyle::minimal, false, false, false, false},
                           Parts{HeaderStyle::classic, false, false, false, false},
                           Parts{HeaderStyle::magazine, true, false, false, true},
                           Parts{HeaderStyle::newspaper, true, false, false, true},
                           Parts{HeaderStyle::academic, true, true, true, false},
                           Parts{HeaderStyle::creative, false, false, false, false}}) {
        StyledHeader h(p.style);
        NoteHeaderWidget* w = h.widget();
        ASSERT_NE(w, nullptr);
        const QString name = headerStyleId(p.style);
        EXPECT_EQ(w->subtitleField()->isVisible(), p.subtitle) << name.toStdString();
        EXPECT_EQ(w->authorField()->isVisible(), p.author) << name.toStdString();
        EXPECT_EQ(w->abstractField()->isVisible(), p.abstract) << name.toStdString();
        EXPECT_EQ(!w->coverRect().isEmpty(), p.cover) << name.toStdString();
        EXPECT_EQ(w->titleField()->text(), QStringLiteral("Notes on river birds"));
    }
    // The title sizes of the styles.
    EXPECT_EQ(StyledHeader(HeaderStyle::newspaper).widget()->titleField()->font().pixelSize(), 28);
    EXPECT_EQ(StyledHeader(HeaderStyle::academic).widget()->titleField()->font().pixelSize(), 26);
    EXPECT_EQ(StyledHeader(HeaderStyle::magazine).widget()->titleField()->font().weight(), QFont::Bold);
    // A fixed page leaves no room above the title but the one body line the header always
    // spans; the minimal style leaves less than the default.
    EXPECT_LT(StyledHeader(HeaderStyle::defaultStyle, [](NoteHeaderData& d) { d.noTopMargin = true; }).widget()->topMargin(),
              StyledHeader(HeaderStyle::defaultStyle).widget()->topMargin());
    EXPECT_LT(StyledHeader(HeaderStyle::minimal).widget()->topMargin(),
              StyledHeader(HeaderStyle::defaultStyle).widget()->topMargin());
}

TEST(HeaderStyle, TheMetadataRowFoldsUnlessPinned)
{
    int toggles = 0;
    int tagClicks = 0;
    StyledHeader h(HeaderStyle::defaultStyle, [](NoteHeaderData& d) { d.metaPinned = false; });
    h.hooks->onHeaderMetaPinnedChanged = [&] { ++toggles; };
    h.hooks->onTagsClicked = [&] { ++tagClicks; };
    NoteHeaderWidget* w = h.widget();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isMetadataShown());
    // A folded row takes no clicks on its tags; the toggle still works.
    test::mouseClick(w, w->tagChips()[0].second.center().toPoint());
    EXPECT_EQ(tagClicks, 0);
    test::mouseClick(w, w->foldToggleRect().center().toPoint());
    EXPECT_EQ(toggles, 1);
    // The pointer over the header shows the row.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    EXPECT_TRUE(w->isMetadataShown());
    test::mouseClick(w, w->tagChips()[0].second.center().toPoint());
    EXPECT_EQ(tagClicks, 1);
}

TEST(HeaderStyle, TagsShowDotsAndFoldTheRestIntoACountUntilClicked)
{
    for (bool dark : {false, true}) {
        StyledHeader h(HeaderStyle::defaultStyle, [](NoteHeaderData& d) {
            d.tags = {QStringLiteral("field"), QStringLiteral("birds"), QStringLiteral("river"), QStringLiteral("spring"),
                      QStringLiteral("weir")};
        }, dark);
        QList<bool> asked;
        h.hooks->tagDotColor = [&](const QString& tag, bool darkPaper) {
            asked << darkPaper;
            return tag == QLatin1String("birds") ? QColor(0xE53935) : QColor(0x1E88E5);
        };
        NoteHeaderWidget* w = h.widget();
        ASSERT_NE(w, nullptr);
        w->update();
        BlockHost::settle();
        const auto chips = w->tagChips();
        ASSERT_EQ(chips.size(), 3);
        EXPECT_EQ(w->hiddenTags(), QStringList({QStringLiteral("spring"), QStringLiteral("weir")}));
        const QRectF more = w->overflowChipRect();
        ASSERT_FALSE(more.isEmpty());
        EXPECT_GT(more.left(), chips.back().second.right());
        EXPECT_GT(w->addTagRect().left(), more.right());
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_EQ(asked.first(), dark) << "the dot colour follows the paper";
        // The pointer on "+2" names the hidden tags; a click shows them all.
        QMouseEvent move(QEvent::MouseMove, more.center(), w->mapToGlobal(more.center()), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(w, &move);
        EXPECT_EQ(w->toolTip(), QStringLiteral("spring, weir"));
        EXPECT_TRUE(h.host->window.grab().toImage().save(
            test::artifactPath(dark ? QStringLiteral("header_tags_dark.png") : QStringLiteral("header_tags_light.png"))));
        test::mouseClick(w, more.center().toPoint());
        EXPECT_EQ(w->tagChips().size(), 5);
        EXPECT_TRUE(w->overflowChipRect().isEmpty());
    }
    // The compact row of the newspaper style shows two.
    StyledHeader news(HeaderStyle::newspaper, [](NoteHeaderData& d) {
        d.tags = {QStringLiteral("field"), QStringLiteral("birds"), QStringLiteral("river")};
    });
    ASSERT_NE(news.widget(), nullptr);
    EXPECT_EQ(news.widget()->tagChips().size(), 2);
    EXPECT_EQ(news.widget()->hiddenTags(), QStringList{QStringLiteral("river")});
}

TEST(HeaderStyle, TheCoverArrivesAfterRetriesAndItsButtonsAct)
{
    int asks = 0;
    int picks = 0;
    int removes = 0;
    const QByteArray png = headerCoverPng();
    StyledHeader h(HeaderStyle::magazine, [](NoteHeaderData& d) { d.coverImageId = QStringLiteral("kx_cover_1.png"); });
    h.hooks->onCoverImagePick = [&] { ++picks; };
    h.hooks->onCoverImageRemove = [&] { ++removes; };
    h.hooks->resolveResourceBytes = [&](const QString& id) -> std::optional<QByteArray> {
        if (id != QStringLiteral("kx_cover_1.png"))
            return std::nullopt;
        return ++asks >= 3 ? std::optional<QByteArray>(png) : std::nullopt;
    };
    // The hooks are read when the load starts: a node with them starts it again.
    NoteHeaderWidget* w = h.widget();
    ASSERT_NE(w, nullptr);
    NoteHeaderData d = std::dynamic_pointer_cast<const NoteHeaderBlockNode>(h.host->document().nodeById(kVirtualHeaderId))->data();
    d.coverImageId = QStringLiteral("kx_cover_1.png ");
    w->setNode(std::make_shared<NoteHeaderBlockNode>(d, h.hooks));
    d.coverImageId = QStringLiteral("kx_cover_1.png");
    asks = 0;
    w->setNode(std::make_shared<NoteHeaderBlockNode>(d, h.hooks));
    EXPECT_EQ(w->coverState(), NoteHeaderWidget::CoverState::loading);
    ASSERT_TRUE(test::waitUntil([&] { return w->coverState() == NoteHeaderWidget::CoverState::shown; }, 3000));
    EXPECT_EQ(asks, 3);

    QMouseEvent move(QEvent::MouseMove, w->coverRect().center(), w->mapToGlobal(w->coverRect().center()), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    QStringList labels;
    for (const auto& b : w->coverButtons())
        labels << b.first;
    EXPECT_EQ(labels, (QStringList{"Change Cover", "Remove Cover"}));
    test::mouseClick(w, w->coverButtons()[0].second.center().toPoint());
    EXPECT_EQ(picks, 1);
    // Remove waits for a second click, and forgets the first after two seconds.
    test::mouseClick(w, w->coverButtons()[1].second.center().toPoint());
    EXPECT_TRUE(w->isConfirmingCoverRemove());
    test::wait(NoteHeaderWidget::kCoverConfirmMs + 200);
    EXPECT_FALSE(w->isConfirmingCoverRemove());
    test::mouseClick(w, w->coverButtons()[1].second.center().toPoint());
    test::mouseClick(w, w->coverButtons()[1].second.center().toPoint());
    EXPECT_EQ(removes, 1);
}

// Pictures of every style, with a cover where the style has one, light and dark.
TEST(HeaderStyle, PicturesOfEveryStyle)
{
    const QByteArray png = headerCoverPng();
    for (bool dark : {false, true})
        for (HeaderStyle style : {HeaderStyle::defaultStyle, HeaderStyle::classic, HeaderStyle::magazine,
                                  HeaderStyle::newspaper, HeaderStyle::academic}) {
            StyledHeader h(style, [](NoteHeaderData& d) {
                d.coverImageId = QStringLiteral("c.png");
                d.backlinkCount = 2;
                d.isPinned = true;
            }, dark);
            NoteHeaderWidget* w = h.widget();
            ASSERT_NE(w, nullptr);
            h.hooks->resolveResourceBytes = [png](const QString&) { return std::optional<QByteArray>(png); };
            NoteHeaderData d = std::dynamic_pointer_cast<const NoteHeaderBlockNode>(
                                   h.host->document().nodeById(kVirtualHeaderId))->data();
            d.coverImageId = QStringLiteral("c2.png");
            w->setNode(std::make_shared<NoteHeaderBlockNode>(d, h.hooks));
            BlockHost::settle();
            const QString name = QStringLiteral("header_style_%1_%2.png")
                                     .arg(headerStyleId(style), dark ? QStringLiteral("dark") : QStringLiteral("light"));
            EXPECT_TRUE(h.host->window.grab().toImage().save(test::artifactPath(name))) << name.toStdString();
        }
}

} // namespace
