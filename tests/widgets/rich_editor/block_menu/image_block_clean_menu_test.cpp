// The image block's secondary click opens the blocks' compact menu, tinted to the paper;
// its entries act on the block, disabled ones never do.
#include "support/test_support.h"
#include "widgets/chrome/chrome_test_util.h"
#include "widgets/rich_doc_editor/block_clean_menu.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/image_block/image_block_component.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/wait_until.h"

#include <QApplication>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

using namespace zn;

namespace {

QByteArray blockMenuPng()
{
    QImage img(QSize(240, 120), QImage::Format_ARGB32);
    img.fill(QColor(0x3B, 0x82, 0xF6));
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return bytes;
}

QCoro::Task<QByteArray> blockMenuBytes(bool works)
{
    co_return works ? blockMenuPng() : QByteArray();
}

struct ImageMenuHost {
    QWidget window;
    RichDocEditor* editor = nullptr;

    ImageMenuHost(bool pictureLoads, const QString& paper)
    {
        RichDocEditorConfig config;
        config.settings.markdown = QStringLiteral("Holiday\n\n![](att://pic.png)\n\nAfter\n");
        config.settings.noteId = QStringLiteral("note-1");
        config.settings.paperColorHex = paper;
        config.callbacks.onImageResolve = [pictureLoads](QString) { return blockMenuBytes(pictureLoads); };
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        editor = new RichDocEditor(std::move(config), &window);
        layout->addWidget(editor, 1);
        window.resize(640, 480);
        window.show();
        QApplication::setActiveWindow(&window);
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
    }
    DocumentView& view() { return *editor->view(); }
    QString imageId()
    {
        for (const auto& n : editor->session().document().nodes())
            if (dynamic_cast<const ImageNode*>(n.get()))
                return n->id();
        return {};
    }
    bool settledAs(ImageBlockLoader::State state)
    {
        return test::waitUntil([&] {
            auto* c = dynamic_cast<ImageBlockComponent*>(view().component(imageId()));
            return c && c->state() == state;
        }, 6000);
    }
    // A secondary click on the middle of the picture, as the platform reports it.
    BlockCleanMenu* openMenu()
    {
        const auto rect = view().nodeRect(imageId());
        if (!rect)
            return nullptr;
        const QPoint at = view().documentToViewport(rect->center()).toPoint();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view().viewport()->mapToGlobal(at));
        QApplication::sendEvent(view().viewport(), &event);
        BlockCleanMenu* menu = nullptr;
        test::waitUntil([&] { return (menu = shownMenu()) != nullptr; });
        return menu;
    }
    // A closed menu is hidden at once and deleted later.
    BlockCleanMenu* shownMenu()
    {
        for (auto* m : window.findChildren<BlockCleanMenu*>())
            if (m->isVisible())
                return m;
        return nullptr;
    }
    QString align() { return editor->session().document().nodeById(imageId())->metadata().string(QStringLiteral("align")); }
};

QWidget* rowLabelled(BlockCleanMenu* menu, const QString& label)
{
    for (int i = 0; i < 16; ++i) {
        QWidget* row = menu->row(i);
        if (!row)
            continue;
        for (auto* l : row->findChildren<QLabel*>())
            if (l->text() == label)
                return row;
    }
    return nullptr;
}

TEST(ImageBlockCleanMenu, SecondaryClickOpensTheCompactMenuAndAnEntryActsOnTheBlock)
{
    for (const bool dark : {false, true}) {
        ImageMenuHost host(true, dark ? QStringLiteral("#1E1F22") : QString());
        test::applyTheme(&host.window, dark);
        ASSERT_TRUE(host.settledAs(ImageBlockLoader::State::shown));
        BlockCleanMenu* menu = host.openMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(host.window.grab().save(test::artifactPath(dark ? QStringLiteral("image_block_menu_dark.png")
                                                                    : QStringLiteral("image_block_menu_light.png"))));
        QWidget* center = rowLabelled(menu, QStringLiteral("Align Center"));
        ASSERT_NE(center, nullptr);
        QTest::mouseClick(center, Qt::LeftButton);
        ASSERT_TRUE(test::waitUntil([&] { return host.align() == QLatin1String("center"); }));
        EXPECT_TRUE(test::waitUntil([&] { return host.shownMenu() == nullptr; }));
    }
}

TEST(ImageBlockCleanMenu, PictureEntriesStayInertWhileThePictureIsMissing)
{
    ImageMenuHost host(false, {});
    ASSERT_TRUE(host.settledAs(ImageBlockLoader::State::failed));
    BlockCleanMenu* menu = host.openMenu();
    ASSERT_NE(menu, nullptr);
    QWidget* copy = rowLabelled(menu, QStringLiteral("Copy Image"));
    ASSERT_NE(copy, nullptr);
    QTest::mouseClick(copy, Qt::LeftButton);
    QApplication::processEvents();
    // Still open: a disabled entry never closes the menu with its id.
    EXPECT_EQ(host.shownMenu(), menu);
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_TRUE(test::waitUntil([&] { return host.shownMenu() == nullptr; }));

    // By keys: Down passes over the inert picture entries to the alignments.
    menu = host.openMenu();
    ASSERT_NE(menu, nullptr);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_TRUE(test::waitUntil([&] { return host.align() == QLatin1String("center"); }));
}

} // namespace
