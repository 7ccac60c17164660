// The floating tools over a note on light and dark paper, grabbed as one picture each for a
// look by eye (written to the test artifacts).
#include "floating_test_host.h"
#include "support/test_support.h"
#include "widgets/rich_editor/floating/link_dialog.h"
#include "widgets/rich_editor/floating/popup_colors.h"

#include <QContextMenuEvent>
#include <QPainter>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace zn;
using zn::test::FloatingHost;

namespace {

// The window with a popup drawn where it stands on screen.
QImage grabWithPopup(QWidget& window, QWidget* popup)
{
    QImage shot = window.grab().toImage();
    if (popup) {
        QPainter p(&shot);
        p.drawPixmap(window.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
    }
    return shot;
}

} // namespace

TEST(FloatingScreens, ToolbarMenuAndDialogOnLightAndDarkPaper)
{
    struct Paper {
        const char* name;
        const char* paper;
        const char* font;
    };
    for (const Paper& paper : {Paper{"light", "FFFDF7", "222222"}, Paper{"dark", "1F2226", "E6E6E6"}}) {
        RichDocEditorSettings s;
        s.paperColorHex = QString::fromLatin1(paper.paper);
        s.fontColorHex = QString::fromLatin1(paper.font);
        FloatingHost h(QStringLiteral("# Harvest plan\n\nWalnuts are ready when the husk splits and the shell darkens.\n\n"
                                      "Pears ripen off the tree, so pick them firm.\n"),
                       s, QSize(820, 520));
        const QString id = h.idWithText(QStringLiteral("Walnuts are ready when the husk splits and the shell darkens."));
        ASSERT_FALSE(id.isEmpty());
        h.selectSettled(id, 0, 7);
        ASSERT_TRUE(h.toolbar().isShown());
        QTest::mouseClick(h.toolbarChild<QToolButton>(QStringLiteral("more")), Qt::LeftButton);
        h.settle();
        QTest::mouseClick(h.toolbarChild<QToolButton>(QStringLiteral("highlight")), Qt::LeftButton);
        h.settle();
        EXPECT_TRUE(grabWithPopup(h.window, nullptr)
                        .save(test::artifactPath(QStringLiteral("floating_toolbar_%1.png").arg(paper.name))));

        QWidget* vp = h.view().viewport();
        const QPoint at = h.charCenter(id, 20);
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, vp->mapToGlobal(at));
        QApplication::sendEvent(vp, &e);
        h.settle();
        QMenu* menu = h.tools().contextMenu();
        ASSERT_TRUE(menu);
        EXPECT_TRUE(grabWithPopup(h.window, menu).save(test::artifactPath(QStringLiteral("floating_menu_%1.png").arg(paper.name))));
        QMenu* format = menu->findChild<QMenu*>(QStringLiteral("formatSubmenu"));
        format->popup(menu->mapToGlobal(QPoint(menu->width() - 4, 160)));
        h.settle();
        QImage both = grabWithPopup(h.window, menu);
        {
            QPainter p(&both);
            p.drawPixmap(h.window.mapFromGlobal(format->mapToGlobal(QPoint(0, 0))), format->grab());
        }
        EXPECT_TRUE(both.save(test::artifactPath(QStringLiteral("floating_format_%1.png").arg(paper.name))));
        menu->close();
        h.settle();

        LinkDialogOptions o;
        o.paper = popupColorFromHex(s.paperColorHex, Qt::white);
        o.ink = popupInkFor(s.paperColorHex, s.fontColorHex);
        o.initialText = QStringLiteral("Walnuts");
        o.initialTarget = QStringLiteral("file:///home/ada/Documents/walnut harvest.pdf");
        LinkDialog dialog(o, &h.window);
        dialog.show();
        h.settle();
        EXPECT_TRUE(dialog.grab().save(test::artifactPath(QStringLiteral("floating_link_dialog_%1.png").arg(paper.name))));
        dialog.targetField()->setText({});
        QTest::keyClicks(dialog.targetField(), QStringLiteral("Orchard"));
        h.settle();
        EXPECT_TRUE(dialog.grab().save(test::artifactPath(QStringLiteral("floating_link_dialog_note_%1.png").arg(paper.name))));
        dialog.close();
    }
}
