#include "floating_test_host.h"
#include "widgets/rich_doc_editor/rich_editing_session.h"
#include "widgets/rich_editor/floating/font_size_picker.h"
#include "widgets/rich_editor/floating/popup_colors.h"
#include "widgets/rich_editor/floating/selection_toolbar_placement.h"

#include <QAbstractButton>
#include <QDialog>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace zn;
using zn::test::FloatingHost;

namespace {

QString toolbarMarkdown() { return QStringLiteral("Alpha beta gamma delta\n\nSecond line of text here\n"); }

} // namespace

TEST(SelectionToolbarPlacement, AboveBelowEdgeAndBeside)
{
    struct Case {
        QRectF sel;
        QSizeF screen;
        SelectionToolbarPlacement want;
    };
    const QSizeF w(1200, 800);
    const std::vector<Case> cases{
        {QRectF(QPointF(300, 400), QPointF(500, 420)), w, {210, 342, false}},
        {QRectF(QPointF(300, 30), QPointF(500, 50)), w, {210, 60, false}},
        {QRectF(QPointF(300, 20), QPointF(500, 790)), w, {510, 742, false}},
        {QRectF(QPointF(0, 20), QPointF(1200, 790)), w, {10, 742, true}},
        {QRectF(QPointF(300, 400), QPointF(500, 420)), QSizeF(530, 800), {10, 342, false}},
        {QRectF(QPointF(-50, 400), QPointF(20, 420)), w, {10, 342, false}},
    };
    for (const Case& c : cases) {
        const auto got = computeSelectionToolbarPlacement(c.sel, c.screen, 10, 90, 48, 520);
        EXPECT_EQ(got, c.want) << got.toString().toStdString();
    }
    EXPECT_EQ(SelectionToolbarPlacement({210, 342, false}).toString(),
              QStringLiteral("SelectionToolbarPlacement(left: 210.0, top: 342.0, overlapsSelection: false)"));
}

TEST(PopupColors, PaperInkAndRecentColours)
{
    EXPECT_EQ(popupColorFromHex(QStringLiteral("#112233"), Qt::red).rgba(), 0xFF112233u);
    EXPECT_EQ(popupColorFromHex(QStringLiteral("80112233"), Qt::red).rgba(), 0x80112233u);
    EXPECT_EQ(popupColorFromHex(QStringLiteral("#abc"), Qt::red).rgba(), 0xFFFFFFFFu);
    EXPECT_EQ(popupColorFromHex(QStringLiteral("11223G"), Qt::red), QColor(Qt::red));
    EXPECT_EQ(popupColorFromHex(QStringLiteral(" #112233 "), Qt::red).rgba(), 0xFFFFFFFFu);
    EXPECT_EQ(popupColorFromHexLoose(QStringLiteral(" #112233 ")).rgba(), 0xFF112233u);
    EXPECT_EQ(popupColorFromHexLoose(QStringLiteral("#abc")).alpha(), 0);
    EXPECT_EQ(popupColorFromHexLoose(QStringLiteral("11223G")).rgba(), 0xFFFFFFFFu);
    EXPECT_EQ(popupInkFor(QStringLiteral("FFFFFF"), {}), QColor(Qt::black));
    EXPECT_EQ(popupInkFor(QStringLiteral("303030"), {}), QColor(Qt::white));
    EXPECT_EQ(popupInkFor({}, QStringLiteral("224466")).rgba(), 0xFF224466u);
    EXPECT_EQ(popupInkFor({}, {}), QColor(Qt::black));

    QStringList recent;
    for (const char* hex : {"FFEB3B", "FFD54F", "FFEB3B"})
        pushRecentColorHex(recent, QString::fromLatin1(hex));
    EXPECT_EQ(recent, (QStringList{QStringLiteral("FFEB3B"), QStringLiteral("FFD54F")}));
    for (const char* hex : {"111111", "222222", "333333"})
        pushRecentColorHex(recent, QString::fromLatin1(hex));
    EXPECT_EQ(recent, (QStringList{QStringLiteral("333333"), QStringLiteral("222222"), QStringLiteral("111111")}));
    EXPECT_EQ(recentColorLabel(QStringLiteral("FFEB3B")), QStringLiteral("Yellow"));
    EXPECT_EQ(recentColorLabel(QStringLiteral("123456")), QStringLiteral("123456"));
    EXPECT_EQ(colorLabelFor(QStringLiteral("indigo")), QStringLiteral("Indigo"));
    EXPECT_EQ(buildColorRow(true, highlightWarmKeys()).front().hex, QStringLiteral("FFEB3B"));
}

TEST(SelectionToolbar, ShowsForASettledSelectionAndBoldActsOnIt)
{
    FloatingHost h(toolbarMarkdown());
    const QString id = h.idWithText(QStringLiteral("Alpha beta gamma delta"));
    ASSERT_FALSE(id.isEmpty());
    // Not before the selection has settled.
    h.select(id, 6, 10);
    h.settle();
    EXPECT_FALSE(h.toolbar().isShown());
    h.clock.advance(RichDocEditor::kSelectionSettleMs + 1);
    h.settle();
    ASSERT_TRUE(h.toolbar().isShown());
    // Beside the selection (below it here: the line is at the top), inside the view.
    const QRect bar = h.toolbar().panel()->geometry();
    const QPoint sel = h.charCenter(id, 6);
    EXPECT_FALSE(bar.contains(sel));
    EXPECT_GT(bar.top(), sel.y());
    EXPECT_GE(bar.left(), 0);

    auto* bold = h.toolbarChild<QToolButton>(QStringLiteral("bold"));
    ASSERT_TRUE(bold);
    EXPECT_FALSE(bold->property("active").toBool());
    QTest::mouseClick(bold, Qt::LeftButton);
    h.settle();
    EXPECT_TRUE(h.namedAt(id, 6, QStringLiteral("bold")));
    EXPECT_TRUE(h.namedAt(id, 9, QStringLiteral("bold")));
    EXPECT_FALSE(h.namedAt(id, 10, QStringLiteral("bold")));
    EXPECT_TRUE(h.toolbar().isShown()) << "the bar stays while the action's own selection change is swallowed";
    // 30 ms later the bar is rebuilt in place with Bold active.
    h.clock.advance(SelectionToolbar::kSkipMs + 1);
    h.settle();
    auto* boldAgain = h.toolbarChild<QToolButton>(QStringLiteral("bold"));
    ASSERT_TRUE(boldAgain);
    EXPECT_TRUE(boldAgain->property("active").toBool());

    // Escape removes the bar; a collapsed caret hides it.
    h.selectSettled(id, 0, 5);
    ASSERT_TRUE(h.toolbar().isShown());
    h.select(id, 3, 3);
    h.settle();
    EXPECT_FALSE(h.toolbar().isShown());
}

TEST(SelectionToolbar, ReportsWithin100msOnlyMoveTheAnchorAndRightClickSuppresses)
{
    FloatingHost h(toolbarMarkdown());
    const QString id = h.idWithText(QStringLiteral("Alpha beta gamma delta"));
    h.selectSettled(id, 0, 5);
    ASSERT_TRUE(h.toolbar().isShown());
    QFrame* first = h.toolbar().panel();
    // A second report 60 ms later: the same bar, not rebuilt.
    h.clock.advance(60);
    h.editor->reportSelectionNow();
    h.settle();
    EXPECT_EQ(h.toolbar().panel(), first);
    // After a right click the bar stays away for 500 ms.
    h.toolbar().suppressAfterRightClick();
    h.settle();
    EXPECT_FALSE(h.toolbar().isShown());
    h.clock.advance(200);
    h.editor->reportSelectionNow();
    h.settle();
    EXPECT_FALSE(h.toolbar().isShown());
    h.clock.advance(400);
    h.editor->reportSelectionNow();
    h.settle();
    EXPECT_TRUE(h.toolbar().isShown());
}

TEST(SelectionToolbar, HighlightSubmenuAppliesRemembersAndClears)
{
    FloatingHost h(toolbarMarkdown());
    const QString id = h.idWithText(QStringLiteral("Alpha beta gamma delta"));
    auto apply = [&](const QString& hex) {
        h.selectSettled(id, 0, 5);
        ASSERT_TRUE(h.toolbar().isShown());
        QTest::mouseClick(h.toolbarChild<QToolButton>(QStringLiteral("highlight")), Qt::LeftButton);
        h.settle();
        ASSERT_EQ(h.toolbar().openSubmenu(), QStringLiteral("highlight"));
        auto* swatch = h.toolbarChild<QAbstractButton>(QStringLiteral("swatch-") + hex);
        ASSERT_TRUE(swatch) << hex.toStdString();
        QTest::mouseClick(swatch, Qt::LeftButton);
        h.settle();
        EXPECT_TRUE(h.toolbar().openSubmenu().isEmpty());
        h.clock.advance(SelectionToolbar::kSkipMs + 1);
        h.settle();
    };
    apply(QStringLiteral("FFEB3B"));
    ASSERT_TRUE(h.markAt<KxHighlightAttribution>(id, 2));
    EXPECT_EQ(h.markAt<KxHighlightAttribution>(id, 2)->color(), QStringLiteral("FFEB3B"));
    apply(QStringLiteral("FFD54F"));
    EXPECT_EQ(h.markAt<KxHighlightAttribution>(id, 2)->color(), QStringLiteral("FFD54F"));
    apply(QStringLiteral("FFEB3B"));
    EXPECT_EQ(h.editor->editing()->ops().recentHighlightColors,
              (QStringList{QStringLiteral("FFEB3B"), QStringLiteral("FFD54F")}));
    // The submenu marks the active colour and shows the recent row.
    h.selectSettled(id, 0, 5);
    QTest::mouseClick(h.toolbarChild<QToolButton>(QStringLiteral("highlight")), Qt::LeftButton);
    h.settle();
    auto* active = h.toolbarChild<QAbstractButton>(QStringLiteral("swatch-FFEB3B"));
    ASSERT_TRUE(active);
    EXPECT_TRUE(active->property("activeSwatch").toBool());
    EXPECT_TRUE(h.toolbarChild<QAbstractButton>(QStringLiteral("recent-FFD54F")));
    // The active swatch again removes the colour; clear keeps the recent list.
    QTest::mouseClick(active, Qt::LeftButton);
    h.settle();
    EXPECT_FALSE(h.markAt<KxHighlightAttribution>(id, 2));
    apply(QStringLiteral("FFEB3B"));
    h.selectSettled(id, 0, 5);
    QTest::mouseClick(h.toolbarChild<QToolButton>(QStringLiteral("highlight")), Qt::LeftButton);
    h.settle();
    QTest::mouseClick(h.toolbarChild<QAbstractButton>(QStringLiteral("swatch-clear")), Qt::LeftButton);
    h.settle();
    EXPECT_FALSE(h.markAt<KxHighlightAttribution>(id, 2));
    EXPECT_EQ(h.editor->editing()->ops().recentHighlightColors.first(), QStringLiteral("FFEB3B"));
}

TEST(SelectionToolbar, FontSizeMenuAndCustomDialogSendScalesOfTheBase)
{
    FloatingHost h(toolbarMarkdown());
    const QString id = h.idWithText(QStringLiteral("Alpha beta gamma delta"));
    h.selectSettled(id, 0, 5);
    auto* control = h.toolbarChild<QToolButton>(QStringLiteral("fontSizeControl"));
    ASSERT_TRUE(control);
    EXPECT_TRUE(control->text().startsWith(QStringLiteral("16")));
    QTest::mouseClick(control, Qt::LeftButton);
    h.settle();
    QMenu* menu = FloatingHost::openMenu(QStringLiteral("fontSizeMenu"));
    ASSERT_TRUE(menu);
    EXPECT_TRUE(h.toolbar().fontSizeMenuOpen());
    EXPECT_TRUE(FloatingHost::actionNamed(menu, QStringLiteral("16"))->font().bold());
    FloatingHost::actionNamed(menu, QStringLiteral("24"))->trigger();
    menu->close();
    h.settle();
    EXPECT_FALSE(h.toolbar().fontSizeMenuOpen());
    ASSERT_TRUE(h.markAt<KxFontSizeAttribution>(id, 1));
    EXPECT_DOUBLE_EQ(h.markAt<KxFontSizeAttribution>(id, 1)->scale(), 1.5);

    // "...": any size from 8 to 96.
    h.clock.advance(SelectionToolbar::kSkipMs + 1);
    h.selectSettled(id, 0, 5);
    QTest::mouseClick(h.toolbarChild<QToolButton>(QStringLiteral("fontSizeControl")), Qt::LeftButton);
    h.settle();
    menu = FloatingHost::openMenu(QStringLiteral("fontSizeMenu"));
    ASSERT_TRUE(menu);
    FloatingHost::actionNamed(menu, QStringLiteral("..."))->trigger();
    menu->close();
    h.settle();
    auto* dialog = h.editor->findChild<CustomFontSizeDialog*>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->field()->text(), QStringLiteral("24"));
    for (const char* bad : {"7.9", "96.5", "abc"}) {
        dialog->field()->setText(QString::fromLatin1(bad));
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible()) << bad;
    }
    dialog->field()->setText(QStringLiteral("17.5"));
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    h.settle();
    ASSERT_TRUE(h.markAt<KxFontSizeAttribution>(id, 1));
    EXPECT_DOUBLE_EQ(h.markAt<KxFontSizeAttribution>(id, 1)->scale(), 1.09375);
    EXPECT_FALSE(h.toolbar().fontSizeMenuOpen());
}

TEST(SelectionToolbar, MoreRowAlignAndFormatPainter)
{
    FloatingHost h(toolbarMarkdown());
    const QString id = h.idWithText(QStringLiteral("Alpha beta gamma delta"));
    h.selectSettled(id, 0, 5);
    QTest::mouseClick(h.toolbarChild<QToolButton>(QStringLiteral("more")), Qt::LeftButton);
    h.settle();
    ASSERT_TRUE(h.toolbar().expanded());
    QTest::mouseClick(h.toolbarChild<QToolButton>(QStringLiteral("underline")), Qt::LeftButton);
    h.settle();
    EXPECT_TRUE(h.namedAt(id, 1, QStringLiteral("underline")));
    h.clock.advance(SelectionToolbar::kSkipMs + 1);
    h.settle();
    QTest::mouseClick(h.toolbarChild<QToolButton>(QStringLiteral("align")), Qt::LeftButton);
    h.settle();
    auto* left = h.toolbarChild<QToolButton>(QStringLiteral("align-left"));
    ASSERT_TRUE(left);
    EXPECT_TRUE(left->property("active").toBool());
    QTest::mouseClick(h.toolbarChild<QToolButton>(QStringLiteral("align-center")), Qt::LeftButton);
    h.settle();
    EXPECT_EQ(h.node(id)->metadataValue(QStringLiteral("textAlign")).toString(), QStringLiteral("center"));

    // One tap arms the painter, a second tap disarms it.
    auto* painter = h.toolbarChild<QToolButton>(QStringLiteral("formatPainter"));
    ASSERT_TRUE(painter);
    QTest::mouseClick(painter, Qt::LeftButton);
    h.settle();
    EXPECT_TRUE(h.editor->editing()->ops().formatPainter().armed());
    h.clock.advance(500);
    QTest::mouseClick(h.toolbarChild<QToolButton>(QStringLiteral("formatPainter")), Qt::LeftButton);
    h.settle();
    EXPECT_FALSE(h.editor->editing()->ops().formatPainter().armed());
}
