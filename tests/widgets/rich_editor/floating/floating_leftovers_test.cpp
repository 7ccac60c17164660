// The note preview card over note links, the link dialog's block list and title drag, and
// the formula preview closing on a click outside.
#include "floating_test_host.h"
#include "support/test_support.h"
#include "widgets/rich_editor/floating/formula_preview.h"
#include "widgets/rich_editor/floating/link_dialog.h"
#include "widgets/rich_editor/floating/note_preview_card.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

using namespace zn;
using zn::test::FloatingHost;

namespace {

QCoro::Task<std::vector<LinkDialogBlock>> leftoverBlocks(std::vector<LinkDialogBlock> blocks) { co_return blocks; }

TEST(NotePreviewCard, TextAndPlacement)
{
    EXPECT_EQ(notePreviewCardMarkdown(QStringLiteral("   ")), QStringLiteral("_(empty note)_"));
    const QString longText(600, QLatin1Char('a'));
    EXPECT_EQ(notePreviewCardMarkdown(longText), QString(500, QLatin1Char('a')) + QStringLiteral("\n\n...(more content)"));
    // Images are never fetched: they become a mark.
    EXPECT_EQ(notePreviewCardMarkdown(QStringLiteral("x ![cat](https://e.org/c.png) y")), QStringLiteral("x 🖼 [Image] y"));
    EXPECT_EQ(notePreviewCardPos({100, 100}, {1000, 800}), QPoint(116, 116));
    EXPECT_EQ(notePreviewCardPos({900, 700}, {1000, 800}), QPoint(570, 490));
}

TEST(NotePreviewCard, ANoteLinkShowsItsNotesFirstLinesAndALockedNoteNone)
{
    FloatingHost h(QStringLiteral("Read the note here.\n"));
    const QString id = h.idWithText(QStringLiteral("Read the note here."));
    h.addAttribution(id, 9, 13, std::make_shared<WikiLinkAttribution>(QStringLiteral("Pond log#Morning")));
    QStringList asked;
    bool locked = false;
    h.tools().notePreview = [&](const QString& title) -> std::optional<QString> {
        asked << title;
        if (locked)
            return QStringLiteral("Note is encrypted, click to view");
        return QStringLiteral("# Pond log\nHerons at dawn.");
    };
    QStringList tagTargets;
    h.tools().noteTagsPreview = [&](const QString& target, bool dark) {
        tagTargets << target;
        EXPECT_FALSE(dark);
        return QList<NotePreviewTag>{{QStringLiteral("birds"), QColor(0x2E7D32)}, {QStringLiteral("mornings"), QColor(0xC62828)}};
    };
    QTest::mouseMove(h.view().viewport(), h.charCenter(id, 10));
    h.settle();
    h.clock.advance(FloatingTools::kNoteHoverMs + 10);
    h.settle();
    ASSERT_TRUE(h.tools().linkPreview());
    EXPECT_EQ(h.tools().linkPreview()->objectName(), QStringLiteral("notePreviewCard"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("Pond log")});
    auto* body = h.tools().linkPreview()->findChild<QTextBrowser*>(QStringLiteral("notePreviewBody"));
    ASSERT_TRUE(body);
    EXPECT_TRUE(body->toPlainText().contains(QStringLiteral("Herons at dawn.")));
    EXPECT_EQ(h.tools().linkPreview()->width(), 320);
    // The host is asked for the tags of the whole target; the card shows a row of them.
    EXPECT_EQ(tagTargets, QStringList{QStringLiteral("Pond log#Morning")});
    auto* tagRow = h.tools().linkPreview()->findChild<QWidget*>(QStringLiteral("notePreviewTags"));
    ASSERT_TRUE(tagRow);
    EXPECT_GT(tagRow->height(), 0);
    EXPECT_LT(tagRow->geometry().bottom(), body->geometry().top());
    EXPECT_TRUE(h.window.grab().toImage().save(test::artifactPath(QStringLiteral("note_preview_card_light.png"))));

    // Off the link and back over it, the note now locked: only the notice.
    QTest::mouseMove(h.view().viewport(), h.charCenter(id, 1));
    h.settle();
    EXPECT_FALSE(h.tools().linkPreview());
    locked = true;
    QTest::mouseMove(h.view().viewport(), h.charCenter(id, 11));
    h.settle();
    h.clock.advance(FloatingTools::kNoteHoverMs + 10);
    h.settle();
    ASSERT_TRUE(h.tools().linkPreview());
    body = h.tools().linkPreview()->findChild<QTextBrowser*>(QStringLiteral("notePreviewBody"));
    ASSERT_TRUE(body);
    EXPECT_FALSE(body->toPlainText().contains(QStringLiteral("Herons")));

    // No such note: the tooltip.
    h.tools().notePreview = [](const QString&) -> std::optional<QString> { return std::nullopt; };
    QTest::mouseMove(h.view().viewport(), h.charCenter(id, 1));
    h.settle();
    QTest::mouseMove(h.view().viewport(), h.charCenter(id, 10));
    h.settle();
    h.clock.advance(FloatingTools::kNoteHoverMs + 10);
    h.settle();
    ASSERT_TRUE(h.tools().linkPreview());
    EXPECT_EQ(h.tools().linkPreview()->objectName(), QStringLiteral("linkTooltip"));
}

TEST(NotePreviewCard, DarkPaperPicture)
{
    RichDocEditorSettings s;
    s.paperColorHex = QStringLiteral("#1E1F22");
    s.fontColorHex = QStringLiteral("#E6E6E6");
    FloatingHost h(QStringLiteral("Read the note here.\n"), s);
    const QString id = h.idWithText(QStringLiteral("Read the note here."));
    h.addAttribution(id, 9, 13, std::make_shared<WikiLinkAttribution>(QStringLiteral("Pond log")));
    h.tools().notePreview = [](const QString&) -> std::optional<QString> {
        return QStringLiteral("## Morning\nHerons at dawn, **two** kingfishers.\n\n> Quiet water.");
    };
    bool askedDark = false;
    h.tools().noteTagsPreview = [&](const QString&, bool dark) {
        askedDark = dark;
        QList<NotePreviewTag> many;
        for (const char* name : {"birds", "mornings", "river walks", "field notes", "winter"})
            many.append({QString::fromUtf8(name), QColor(0x66BB6A)});
        return many;
    };
    QTest::mouseMove(h.view().viewport(), h.charCenter(id, 1));
    h.settle();
    QTest::mouseMove(h.view().viewport(), h.charCenter(id, 11));
    h.settle();
    h.clock.advance(FloatingTools::kNoteHoverMs + 10);
    h.settle();
    ASSERT_TRUE(h.tools().linkPreview());
    EXPECT_TRUE(askedDark) << "dark paper asks for the dark dots";
    EXPECT_TRUE(h.window.grab().toImage().save(test::artifactPath(QStringLiteral("note_preview_card_dark.png"))));
}

TEST(LinkDialogLeftovers, TheBlockListComesFromTheHostAndTheTitleDragsTheDialog)
{
    LinkDialogOptions o;
    o.initialTarget = QStringLiteral("Pond log");
    QStringList fetched;
    o.fetchBlocks = [&](QString title) {
        fetched << title;
        return leftoverBlocks({{QString(), QStringLiteral("Morning"), QStringLiteral("heading"), QStringLiteral("Morning")},
                               {QStringLiteral("b7"), QStringLiteral("Herons at dawn"), QStringLiteral("paragraph"), {}}});
    };
    LinkDialog dialog(o);
    dialog.show();
    test::runTask(dialog.loadBlocks());
    EXPECT_EQ(fetched, QStringList{QStringLiteral("Pond log")});
    ASSERT_EQ(dialog.blockList()->count(), 2);

    const QPoint before = dialog.pos();
    QLabel* handle = dialog.titleHandle();
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->cursor().shape(), Qt::SizeAllCursor);
    const QPoint start = handle->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(start), QPointF(handle->mapToGlobal(start)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &press);
    const QPoint to = start + QPoint(40, 25);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(handle->mapToGlobal(start) + QPoint(40, 25)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to), QPointF(handle->mapToGlobal(start) + QPoint(40, 25)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &release);
    EXPECT_EQ(dialog.pos(), before + QPoint(40, 25));
    dialog.close();
}

TEST(FormulaPreviewLeftovers, AClickOutsideClosesTheUnpinnedPreviewAndStillReachesTheEditor)
{
    QWidget window;
    window.resize(600, 400);
    auto* below = new QPushButton(QStringLiteral("below"), &window);
    below->setGeometry(10, 300, 100, 30);
    int belowClicks = 0;
    QObject::connect(below, &QPushButton::clicked, [&] { ++belowClicks; });
    auto* preview = new FormulaPreview(Qt::white, Qt::black, &window);
    int closes = 0;
    QObject::connect(preview, &FormulaPreview::closeRequested, [&] {
        ++closes;
        preview->hide();
    });
    window.show();
    preview->showFormula(QStringLiteral("x^2"), false, QRect(20, 20, 2, 16));
    QApplication::processEvents();
    ASSERT_TRUE(preview->isVisible());
    // A click inside keeps it.
    QTest::mouseClick(preview, Qt::LeftButton, {}, QPoint(20, 50));
    QApplication::processEvents();
    EXPECT_EQ(closes, 0);
    // A click on the button below closes it, and the button still gets the click.
    QTest::mouseClick(below, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(belowClicks, 1);
    // Pinned, it stays.
    preview->show();
    preview->setPinned(true);
    QTest::mouseClick(below, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(closes, 1);
}

} // namespace
