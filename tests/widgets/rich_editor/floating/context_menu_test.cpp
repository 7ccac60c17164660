#include "floating_test_host.h"
#include "widgets/rich_editor/floating/editor_context_menu.h"
#include "widgets/rich_editor/floating/header_field_menu.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QTest>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace zn;
using zn::test::FloatingHost;

namespace {

QString contextMarkdown() { return QStringLiteral("Alpha beta gamma delta\n\n1. first item\n2. second item\n"); }

QMenu* rightClick(FloatingHost& h, QPoint viewportPos)
{
    QWidget* vp = h.view().viewport();
    QContextMenuEvent e(QContextMenuEvent::Mouse, viewportPos, vp->mapToGlobal(viewportPos));
    QApplication::sendEvent(vp, &e);
    h.settle();
    return h.tools().contextMenu();
}

QStringList contextMenuRowTexts(QMenu* m)
{
    QStringList rows;
    for (QAction* a : m->actions())
        if (!a->isSeparator() && !a->text().isEmpty())
            rows << QString(a->text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
    return rows;
}

} // namespace

TEST(EditorContextMenu, PlacementAndEstimate)
{
    EXPECT_EQ(editorContextMenuEstimate(true, true, true), 592);
    EXPECT_EQ(editorContextMenuEstimate(false, false, false), 478);
    EXPECT_EQ(editorContextMenuPosition({900, 100}, {1000, 800}, 478, 8, 792).x(), 732);
    EXPECT_EQ(editorContextMenuPosition({3, 100}, {1000, 800}, 478, 8, 792).x(), 8);
    // Upwards with its bottom edge at the pointer; pinned to the top without room either way.
    EXPECT_EQ(editorContextMenuPosition({100, 700}, {1000, 800}, 478, 8, 792).y(), 222);
    EXPECT_EQ(editorContextMenuPosition({100, 300}, {1000, 600}, 478, 8, 592).y(), 8);
}

TEST(EditorContextMenu, RowsFollowSelectionClipboardAndHost)
{
    FloatingHost h(contextMarkdown());
    const QString id = h.idWithText(QStringLiteral("Alpha beta gamma delta"));
    QGuiApplication::clipboard()->clear();
    h.select(id, 2, 2);
    h.settle();
    QMenu* menu = rightClick(h, h.charCenter(id, 2));
    ASSERT_TRUE(menu);
    EXPECT_EQ(contextMenuRowTexts(menu), (QStringList{"Cut", "Copy", "Paste", "Paste Plain Text", "Format", "Paragraph", "Insert",
                                           "AI Operations", "Find & Replace", "Print Note", "Export...", "Send to Device",
                                           "Note History"}));
    EXPECT_FALSE(FloatingHost::actionNamed(menu, "Copy")->isEnabled()) << "a caret has nothing to copy";
    EXPECT_FALSE(FloatingHost::actionNamed(menu, "Paste")->isEnabled()) << "the clipboard is empty";
    EXPECT_FALSE(FloatingHost::actionNamed(menu, "Note History")->isEnabled()) << "the host offers no history";
    EXPECT_EQ(h.editor->session().composer().selection()->extent.textOffset(), 2) << "the menu leaves the caret";
    // The AI rows say why they cannot run.
    QMenu* ai = menu->findChild<QMenu*>(QStringLiteral("aiSubmenu"));
    ASSERT_TRUE(ai);
    for (QAction* a : ai->actions())
        if (!a->isSeparator()) {
            EXPECT_FALSE(a->isEnabled());
            EXPECT_FALSE(a->toolTip().isEmpty());
        }
    menu->close();
    h.settle();

    // Text selected and on the clipboard: Copy copies it.
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    h.select(id, 0, 5);
    menu = rightClick(h, h.charCenter(id, 2));
    ASSERT_TRUE(menu);
    EXPECT_TRUE(FloatingHost::actionNamed(menu, "Paste")->isEnabled());
    FloatingHost::actionNamed(menu, "Copy")->trigger();
    h.settle();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Alpha"));
    EXPECT_FALSE(h.tools().contextMenu() && h.tools().contextMenu()->isVisible()) << "a row closes the menu";
}

TEST(EditorContextMenu, FormatAndParagraphSubmenusChangeTheDocument)
{
    FloatingHost h(contextMarkdown());
    const QString id = h.idWithText(QStringLiteral("Alpha beta gamma delta"));
    h.select(id, 0, 5);
    QMenu* menu = rightClick(h, h.charCenter(id, 2));
    ASSERT_TRUE(menu);
    QMenu* format = menu->findChild<QMenu*>(QStringLiteral("formatSubmenu"));
    ASSERT_TRUE(format);
    FloatingHost::actionNamed(format, "Italic")->trigger();
    h.settle();
    EXPECT_TRUE(h.namedAt(id, 1, QStringLiteral("italics")));

    // Size cells: Large marks 1.2; with it in place Large shows active and Standard removes it.
    menu = rightClick(h, h.charCenter(id, 2));
    format = menu->findChild<QMenu*>(QStringLiteral("formatSubmenu"));
    format->popup(menu->mapToGlobal(QPoint(menu->width(), 0)));
    h.settle();
    auto* large = format->findChild<QToolButton*>(QStringLiteral("size-large"));
    ASSERT_TRUE(large);
    QTest::mouseClick(large, Qt::LeftButton);
    h.settle();
    ASSERT_TRUE(h.markAt<KxFontSizeAttribution>(id, 1));
    EXPECT_DOUBLE_EQ(h.markAt<KxFontSizeAttribution>(id, 1)->scale(), 1.2);
    EXPECT_FALSE(h.tools().contextMenu()) << "a size cell closes both menus";
    h.select(id, 0, 5);
    menu = rightClick(h, h.charCenter(id, 2));
    format = menu->findChild<QMenu*>(QStringLiteral("formatSubmenu"));
    EXPECT_TRUE(format->findChild<QToolButton*>(QStringLiteral("size-large"))->property("active").toBool());
    EXPECT_FALSE(format->findChild<QToolButton*>(QStringLiteral("size-normal"))->property("active").toBool());
    format->popup(menu->mapToGlobal(QPoint(menu->width(), 0)));
    h.settle();
    QTest::mouseClick(format->findChild<QToolButton*>(QStringLiteral("size-normal")), Qt::LeftButton);
    h.settle();
    EXPECT_FALSE(h.markAt<KxFontSizeAttribution>(id, 1));

    // Text colour from the Format submenu's panel.
    h.select(id, 0, 5);
    menu = rightClick(h, h.charCenter(id, 2));
    format = menu->findChild<QMenu*>(QStringLiteral("formatSubmenu"));
    format->popup(menu->mapToGlobal(QPoint(menu->width(), 0)));
    h.settle();
    auto* panel = format->findChild<QWidget*>(QStringLiteral("menuTextColorPanel"));
    ASSERT_TRUE(panel);
    QTest::mouseClick(panel->findChild<QAbstractButton*>(QStringLiteral("swatch-2196F3")), Qt::LeftButton);
    h.settle();
    ASSERT_TRUE(h.markAt<KxTextColorAttribution>(id, 1));
    EXPECT_EQ(h.markAt<KxTextColorAttribution>(id, 1)->color(), QStringLiteral("2196F3"));

    // Paragraph: body text is marked, Heading 2 makes a heading.
    h.select(id, 1, 1);
    menu = rightClick(h, h.charCenter(id, 2));
    QMenu* paragraph = menu->findChild<QMenu*>(QStringLiteral("paragraphSubmenu"));
    ASSERT_TRUE(paragraph);
    EXPECT_TRUE(FloatingHost::actionNamed(paragraph, "Normal Text")->isChecked());
    FloatingHost::actionNamed(paragraph, "Heading 2")->trigger();
    h.settle();
    const auto* p = dynamic_cast<const ParagraphNode*>(h.doc().nodeById(id).get());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->metadataValue(QStringLiteral("kxHeadingLevel")).toInt(), 2);
}

TEST(EditorContextMenu, ListNumberSubmenuOnAnOrderedItem)
{
    FloatingHost h(contextMarkdown());
    const QString second = h.idWithText(QStringLiteral("second item"));
    ASSERT_FALSE(second.isEmpty());
    h.select(second, 1, 1);
    QMenu* menu = rightClick(h, h.charCenter(second, 1));
    ASSERT_TRUE(menu);
    QMenu* numbers = menu->findChild<QMenu*>(QStringLiteral("listNumberSubmenu"));
    ASSERT_TRUE(numbers);
    EXPECT_FALSE(FloatingHost::actionNamed(numbers, "Continue Numbering")->isEnabled());
    FloatingHost::actionNamed(numbers, "Restart at 1")->trigger();
    h.settle();
    const QString first = h.idWithText(QStringLiteral("first item"));
    EXPECT_EQ(h.doc().registries().listStartNumber(first), 1);
    menu = rightClick(h, h.charCenter(second, 1));
    numbers = menu->findChild<QMenu*>(QStringLiteral("listNumberSubmenu"));
    EXPECT_TRUE(FloatingHost::actionNamed(numbers, "Continue Numbering")->isEnabled());

    // Outside a list there is no such row.
    const QString body = h.idWithText(QStringLiteral("Alpha beta gamma delta"));
    h.select(body, 1, 1);
    menu = rightClick(h, h.charCenter(body, 1));
    EXPECT_FALSE(menu->findChild<QMenu*>(QStringLiteral("listNumberSubmenu")));
}

TEST(HeaderFieldMenu, PlacementAndRowsFromTheHeadersHooks)
{
    const QSize w(1000, 700);
    EXPECT_EQ(headerFieldMenuRect({400, 300}, w, 1).height(), 50);
    EXPECT_EQ(headerFieldMenuRect({400, 300}, w, 4), QRect(310, 300 - 176 - 8, 180, 176));
    EXPECT_EQ(headerFieldMenuRect({400, 60}, w, 4).top(), 68) << "no room above: below the pointer";
    EXPECT_EQ(headerFieldMenuRect({970, 300}, w, 4).left(), 1000 - 190);

    FloatingHost h(contextMarkdown());
    int selectAll = 0;
    int copies = 0;
    bool fieldHasSelection = false;
    HeaderFieldHooks hooks;
    hooks.focusFieldAt = [](QPoint) { return true; };
    hooks.hasSelection = [&] { return fieldHasSelection; };
    hooks.copy = [&] { ++copies; };
    hooks.selectAll = [&] { ++selectAll; };
    h.tools().headerFields = hooks;
    QGuiApplication::clipboard()->clear();
    const QString id = h.idWithText(QStringLiteral("Alpha beta gamma delta"));
    rightClick(h, h.charCenter(id, 2));
    EXPECT_FALSE(h.tools().contextMenu()) << "a header field gets its own menu";
    QFrame* menu = h.tools().headerFieldMenu();
    ASSERT_TRUE(menu);
    QList<QPushButton*> rows = menu->findChildren<QPushButton*>();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.front()->text(), QStringLiteral("Select All"));
    QTest::mouseClick(rows.front(), Qt::LeftButton);
    h.settle();
    EXPECT_EQ(selectAll, 1);
    EXPECT_FALSE(h.tools().headerFieldMenu() && h.tools().headerFieldMenu()->isVisible());

    fieldHasSelection = true;
    QGuiApplication::clipboard()->setText(QStringLiteral("x"));
    rightClick(h, h.charCenter(id, 2));
    menu = h.tools().headerFieldMenu();
    ASSERT_TRUE(menu);
    rows = menu->findChildren<QPushButton*>();
    ASSERT_EQ(rows.size(), 4);
    QTest::mouseClick(rows.at(1), Qt::LeftButton);
    h.settle();
    EXPECT_EQ(copies, 1);
}
